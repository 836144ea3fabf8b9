#include "hosts/terminal/tokens.h"

namespace pc {

namespace {

using Kind = KeyToken::Kind;

constexpr uint8_t kEsc = 0x1B;

// Enough for any key or report we know; a longer sequence is noise.
constexpr size_t kMaxParams = 64;

KeyToken char_token(char32_t ch, bool alt = false) {
  return {Kind::kChar, alt, ch, {}};
}

KeyToken escape_token() {
  return {Kind::kEscape, false, 0, {}};
}

// Controls and bytes from 0x80 up never occur inside a sequence: the
// sequence was cut and the byte is a key of its own.
bool foreign(uint8_t b) {
  return b < 0x20 || b >= 0x7F;
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void KeyTokenizer::feed(const void* bytes, size_t n, int64_t now_ms,
                        std::vector<KeyToken>& tokens) {
  // The host may hand over bytes late without a tick() between: what was held
  // before a long enough pause is settled on its own first.
  tick(now_ms, tokens);
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < n; ++i)
    while (step(p[i], tokens) == Step::kAgain) {
    }
  if (n > 0) last_ms_ = now_ms;
}

void KeyTokenizer::tick(int64_t now_ms, std::vector<KeyToken>& tokens) {
  if (state_ == State::kGround || now_ms - last_ms_ < kEscapeTimeoutMs) return;
  switch (state_) {
    case State::kAltEscape: tokens.push_back(escape_token()); [[fallthrough]];
    case State::kEscape: tokens.push_back(escape_token()); break;
    case State::kSs3:
      // Nothing followed ESC O, so it was Alt+O.
      if (params_.empty() && !params_overflow_) alt_o(tokens);
      break;
    default: break;
  }
  // Anything else was cut off: a partial character or sequence is dropped
  // whole rather than let its bytes through as keys.
  reset();
}

int64_t KeyTokenizer::deadline() const {
  return state_ == State::kGround ? -1 : last_ms_ + kEscapeTimeoutMs;
}

void KeyTokenizer::reset() {
  state_ = State::kGround;
  alt_ = false;
  params_.clear();
  params_overflow_ = false;
  utf8_.clear();
  utf8_length_ = 0;
  mouse_bytes_left_ = 0;
}

KeyTokenizer::Step KeyTokenizer::step(uint8_t b, std::vector<KeyToken>& tokens) {
  switch (state_) {
    case State::kGround: return ground(b, tokens);
    case State::kUtf8: return utf8(b, tokens);
    case State::kEscape: return escape(b, tokens);
    case State::kAltEscape: return alt_escape(b, tokens);
    case State::kCsi: return csi(b, tokens);
    case State::kLinuxFKey: return linux_fkey(b, tokens);
    case State::kMouse: return mouse();
    case State::kSs3: return ss3(b, tokens);
    case State::kOsc: return osc(b);
    case State::kOscEscape: return osc_escape(b);
  }
  return Step::kTaken;
}

void KeyTokenizer::add_param(uint8_t b) {
  if (params_.size() < kMaxParams)
    params_ += static_cast<char>(b);
  else
    params_overflow_ = true;
}

KeyTokenizer::Step KeyTokenizer::ground(uint8_t b, std::vector<KeyToken>& tokens) {
  if (b == kEsc) {
    state_ = State::kEscape;
  } else if (b < 0x80) {
    tokens.push_back(char_token(b));
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::kUtf8;
    utf8_length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    utf8_.assign(1, static_cast<char>(b));
  }
  // Other bytes from 0x80 up start no UTF-8 character: dropped.
  return Step::kTaken;
}

KeyTokenizer::Step KeyTokenizer::utf8(uint8_t b, std::vector<KeyToken>& tokens) {
  if ((b & 0xC0) != 0x80) {
    reset();
    return Step::kAgain;
  }
  utf8_ += static_cast<char>(b);
  if (utf8_.size() == utf8_length_) {
    finish_utf8(tokens);
    reset();
  }
  return Step::kTaken;
}

KeyTokenizer::Step KeyTokenizer::escape(uint8_t b, std::vector<KeyToken>& tokens) {
  if (b == '[') {
    state_ = State::kCsi;
  } else if (b == 'O') {
    state_ = State::kSs3;
  } else if (b == ']') {
    state_ = State::kOsc;
  } else if (b == kEsc) {
    state_ = State::kAltEscape;
  } else if (b < 0x80) {
    tokens.push_back(char_token(b, true));
    reset();
  } else {
    // The start of a UTF-8 character, or no character: the Escape stood
    // alone.
    tokens.push_back(escape_token());
    reset();
    return Step::kAgain;
  }
  return Step::kTaken;
}

KeyTokenizer::Step KeyTokenizer::alt_escape(uint8_t b, std::vector<KeyToken>& tokens) {
  if (b == '[' || b == 'O') {
    alt_ = true;
    state_ = b == '[' ? State::kCsi : State::kSs3;
    return Step::kTaken;
  }
  // Not an Alt-prefixed sequence: the first Escape stood alone, and the
  // second starts afresh.
  tokens.push_back(escape_token());
  state_ = State::kEscape;
  return Step::kAgain;
}

KeyTokenizer::Step KeyTokenizer::csi(uint8_t b, std::vector<KeyToken>& tokens) {
  if (foreign(b)) {
    reset();
    return Step::kAgain;
  }
  if (params_.empty() && !params_overflow_ && b == '[') {
    state_ = State::kLinuxFKey;
  } else if (params_.empty() && !params_overflow_ && b == 'M') {
    state_ = State::kMouse;
    mouse_bytes_left_ = 3;
  } else if (b >= 0x40 || (b == '$' && all_digits(params_))) {
    // '$' is an intermediate byte by the book, but rxvt ends Shift+key
    // with it; a report such as ESC [ 2 ; 1 $ y still reads through.
    sequence(Kind::kCsi, b, tokens);
    reset();
  } else {
    add_param(b);
  }
  return Step::kTaken;
}

KeyTokenizer::Step KeyTokenizer::linux_fkey(uint8_t b, std::vector<KeyToken>& tokens) {
  if (foreign(b)) {
    reset();
    return Step::kAgain;
  }
  sequence(Kind::kLinux, b, tokens);
  reset();
  return Step::kTaken;
}

KeyTokenizer::Step KeyTokenizer::mouse() {
  // The report's three bytes are raw values, whatever they look like.
  if (--mouse_bytes_left_ == 0) reset();
  return Step::kTaken;
}

KeyTokenizer::Step KeyTokenizer::ss3(uint8_t b, std::vector<KeyToken>& tokens) {
  if (b >= '0' && b <= '9') {
    add_param(b);
    return Step::kTaken;
  }
  if (!foreign(b) && b >= 0x40) {
    sequence(Kind::kSs3, b, tokens);
    reset();
    return Step::kTaken;
  }
  // ESC O and then no sequence: it was Alt+O.
  if (params_.empty() && !params_overflow_) alt_o(tokens);
  reset();
  return Step::kAgain;
}

KeyTokenizer::Step KeyTokenizer::osc(uint8_t b) {
  if (b == 0x07)
    reset();
  else if (b == kEsc)
    state_ = State::kOscEscape;
  return Step::kTaken;
}

KeyTokenizer::Step KeyTokenizer::osc_escape(uint8_t b) {
  reset();
  if (b == '\\') return Step::kTaken;
  // An Escape that does not end the string starts something new.
  state_ = State::kEscape;
  return Step::kAgain;
}

void KeyTokenizer::sequence(Kind kind, uint8_t final_byte, std::vector<KeyToken>& tokens) {
  if (params_overflow_) return;
  tokens.push_back({kind, alt_, final_byte, params_});
}

void KeyTokenizer::alt_o(std::vector<KeyToken>& tokens) const {
  if (alt_) tokens.push_back(escape_token());
  tokens.push_back(char_token('O', true));
}

void KeyTokenizer::finish_utf8(std::vector<KeyToken>& tokens) {
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  static constexpr uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t ch = static_cast<uint8_t>(utf8_[0]) & kLeadMask[utf8_length_];
  for (size_t i = 1; i < utf8_.size(); ++i)
    ch = (ch << 6) | (static_cast<uint8_t>(utf8_[i]) & 0x3F);
  // Overlong forms and surrogates are not characters.
  if (ch < kMin[utf8_length_] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return;
  tokens.push_back(char_token(ch));
}

}  // namespace pc
