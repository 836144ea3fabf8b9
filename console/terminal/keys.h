// Decoding what a terminal sends into PC key codes.
//
// The decoder is pure: it sees bytes and the time they arrived, never a file
// descriptor, so the host adapter and the tests drive it the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/pc_keys.h"

namespace pc {

class KeyDecoder {
 public:
  // A lone Escape is the Escape key only once this long has passed with no
  // further byte; before that it may still be the start of a sequence.
  static constexpr int64_t kEscapeTimeoutMs = 50;

  // Takes bytes that arrived at `now_ms` and appends to `keys` every key
  // they complete.
  void feed(const void* bytes, size_t n, int64_t now_ms, std::vector<Key>& keys);

  // Settles what is held once its time-out has passed at `now_ms`: a lone
  // Escape becomes the Escape key, an Escape and a letter Alt+letter, a cut-off sequence
  // nothing. Does nothing before the time-out.
  void tick(int64_t now_ms, std::vector<Key>& keys);

  // When tick() will settle the bytes held, or -1 when nothing is held.
  int64_t deadline() const;

 private:
  // Where the decoder is inside what the terminal is sending.
  enum class State {
    kGround,     // between keys
    kUtf8,       // inside a multi-byte UTF-8 character
    kEscape,     // after Escape
    kAltEscape,  // after Escape Escape: Alt+Escape, or Alt with a sequence
    kCsi,        // after ESC [
    kLinuxFKey,  // after ESC [ [, the Linux console's F1 to F5
    kMouse,      // after ESC [ M, the three raw bytes of an X10 mouse report
    kSs3,        // after ESC O
    kOsc,        // after ESC ], a string reply that ends with BEL or ESC backslash
    kOscEscape,  // after an Escape inside that string
  };

  // What became of a byte: taken, or to be taken again, from the state now
  // set, because it ended what was held without belonging to it.
  enum class Step { kTaken, kAgain };

  // Takes one byte in the current state: one function for each.
  Step step(uint8_t byte, std::vector<Key>& keys);
  Step ground(uint8_t byte, std::vector<Key>& keys);
  Step utf8(uint8_t byte, std::vector<Key>& keys);
  Step escape(uint8_t byte, std::vector<Key>& keys);
  Step alt_escape(uint8_t byte, std::vector<Key>& keys);
  Step csi(uint8_t byte, std::vector<Key>& keys);
  Step linux_fkey(uint8_t byte, std::vector<Key>& keys);
  Step mouse();
  Step ss3(uint8_t byte, std::vector<Key>& keys);
  Step osc(uint8_t byte);
  Step osc_escape(uint8_t byte);

  void hold(uint8_t byte);
  // ESC O with nothing after it: Alt+O, itself after an Escape key if alt_.
  void alt_o(std::vector<Key>& keys) const;
  void finish_csi(uint8_t final_byte, std::vector<Key>& keys);
  void finish_ss3(uint8_t final_byte, std::vector<Key>& keys);
  void finish_utf8(std::vector<Key>& keys);
  void reset();

  State state_ = State::kGround;
  // An Escape came before this sequence (kCsi, kSs3 and the states after
  // them): rxvt and the macOS terminals send Alt+key that way.
  bool alt_ = false;
  // The UTF-8 bytes, CSI parameter bytes or SS3 digits so far; capped, so a
  // runaway sequence cannot grow it.
  std::string held_;
  bool overflow_ = false;  // held_ hit its cap: drop the sequence at its end
  size_t need_ = 0;        // UTF-8 length in bytes, or mouse bytes still to come
  int64_t last_ms_ = 0;    // when the last byte arrived
};

}  // namespace pc
