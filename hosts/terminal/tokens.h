// What a terminal sends, read as tokens: the first half of the key decoder
// (keys.h). This half knows the grammar of terminal input (escape
// sequences, UTF-8, the reports and pastes to skip, the Escape time-out) and
// nothing of which key a token is; the key map, the other half, knows that.
//
// Pure, as the decoder is: bytes and the time they arrived in, tokens out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct KeyToken {
  enum class Kind : uint8_t {
    kChar,    // a character: an ASCII byte, controls included, or a UTF-8 character
    kEscape,  // an Escape that nothing followed in time
    kCsi,     // ESC [ parameters final
    kSs3,     // ESC O digits final
    kLinux,   // ESC [ [ final: the Linux console's F1 to F5
  };
  Kind kind = Kind::kChar;
  // An Escape came just before, in time: Alt, as terminals send it.
  bool alt = false;
  // kChar: the character; kCsi, kSs3 and kLinux: the final byte.
  char32_t ch = 0;
  // kCsi: the bytes between ESC [ and the final; kSs3: the digits.
  std::string params;

  friend bool operator==(const KeyToken&, const KeyToken&) = default;
};

class KeyTokenizer {
 public:
  // A lone Escape is the Escape key only once this long has passed with no
  // further byte; before that it may still be the start of a sequence.
  static constexpr int64_t kEscapeTimeoutMs = 50;

  // Takes bytes that arrived at `now_ms` and appends every token they
  // complete.
  void feed(const void* bytes, size_t n, int64_t now_ms, std::vector<KeyToken>& tokens);

  // Settles what is held once its time-out has passed at `now_ms`: a lone
  // Escape becomes kEscape, ESC O an Alt+O character, a cut-off sequence or
  // character nothing. Does nothing before the time-out.
  void tick(int64_t now_ms, std::vector<KeyToken>& tokens);

  // When tick() will settle the bytes held, or -1 when nothing is held.
  int64_t deadline() const;

 private:
  // Where the tokenizer is inside what the terminal is sending.
  enum class State {
    kGround,     // between tokens
    kUtf8,       // inside a multi-byte UTF-8 character
    kEscape,     // after Escape
    kAltEscape,  // after Escape Escape: Escape and Escape, or Alt with a sequence
    kCsi,        // after ESC [
    kLinuxFKey,  // after ESC [ [
    kMouse,      // after ESC [ M, the three raw bytes of an X10 mouse report
    kSs3,        // after ESC O
    kOsc,        // after ESC ], a string reply that ends with BEL or ESC backslash
    kOscEscape,  // after an Escape inside that string
  };

  // What became of a byte: taken, or to be taken again, from the state now
  // set, because it ended what was held without belonging to it.
  enum class Step { kTaken, kAgain };

  // Takes one byte in the current state: one function for each.
  Step step(uint8_t byte, std::vector<KeyToken>& tokens);
  Step ground(uint8_t byte, std::vector<KeyToken>& tokens);
  Step utf8(uint8_t byte, std::vector<KeyToken>& tokens);
  Step escape(uint8_t byte, std::vector<KeyToken>& tokens);
  Step alt_escape(uint8_t byte, std::vector<KeyToken>& tokens);
  Step csi(uint8_t byte, std::vector<KeyToken>& tokens);
  Step linux_fkey(uint8_t byte, std::vector<KeyToken>& tokens);
  Step mouse();
  Step ss3(uint8_t byte, std::vector<KeyToken>& tokens);
  Step osc(uint8_t byte);
  Step osc_escape(uint8_t byte);

  void add_param(uint8_t byte);
  // A sequence's token, unless its parameters overflowed.
  void sequence(KeyToken::Kind kind, uint8_t final_byte, std::vector<KeyToken>& tokens);
  // ESC O with nothing after it: an O typed with Alt, itself after an
  // Escape when the sequence had one before it.
  void alt_o(std::vector<KeyToken>& tokens) const;
  void finish_utf8(std::vector<KeyToken>& tokens);
  void reset();

  State state_ = State::kGround;
  // An Escape came before this sequence (kCsi, kSs3 and the states after
  // them): rxvt and the macOS terminals send Alt+key that way.
  bool alt_ = false;
  // The parameter bytes of ESC [ or the digits of ESC O so far; capped, so
  // a runaway sequence cannot grow it.
  std::string params_;
  bool params_overflow_ = false;  // params_ hit its cap: drop the sequence at its end
  std::string utf8_;              // the bytes of the UTF-8 character so far
  size_t utf8_length_ = 0;        // how many bytes that character has
  int mouse_bytes_left_ = 0;      // of the mouse report's three
  int64_t last_ms_ = 0;           // when the last byte arrived
};

}  // namespace pc
