#include "console/terminal/keys.h"

#include "console/pc_keys.h"

namespace pc {

namespace {

// Modifier bits as xterm counts them: its parameter is 1 plus these.
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModMeta = 8;

// What a form stands for: an extended key, whose second code its modifiers
// pick, or a plain key that gives its one code whatever the modifiers.
struct FormKey {
  bool extended;
  NamedKey named;
  uint8_t byte;
};

constexpr FormKey Char(uint8_t c) {
  return {false, NamedKey::kF1, c};
}

constexpr FormKey Ext(NamedKey k) {
  return {true, k, 0};
}

// Short names for the table below.
constexpr FormKey kF1 = Ext(NamedKey::kF1), kF2 = Ext(NamedKey::kF2), kF3 = Ext(NamedKey::kF3),
                  kF4 = Ext(NamedKey::kF4), kF5 = Ext(NamedKey::kF5), kF6 = Ext(NamedKey::kF6),
                  kF7 = Ext(NamedKey::kF7), kF8 = Ext(NamedKey::kF8), kF9 = Ext(NamedKey::kF9),
                  kF10 = Ext(NamedKey::kF10), kF11 = Ext(NamedKey::kF11),
                  kF12 = Ext(NamedKey::kF12), kUp = Ext(NamedKey::kUp),
                  kDown = Ext(NamedKey::kDown), kLeft = Ext(NamedKey::kLeft),
                  kRight = Ext(NamedKey::kRight), kHome = Ext(NamedKey::kHome),
                  kEnd = Ext(NamedKey::kEnd), kPgUp = Ext(NamedKey::kPgUp),
                  kPgDn = Ext(NamedKey::kPgDn), kInsert = Ext(NamedKey::kInsert),
                  kDelete = Ext(NamedKey::kDelete), kShiftTab = Ext(NamedKey::kShiftTab);

enum Intro { kCsi, kSs3, kLinux };

// Every form a key arrives in. `number` is the parameter before `~` (the
// rxvt finals ^ $ @ reuse it); for the other finals 0, which accepts no
// parameter or 1, since modified keys send ESC [ 1 ; m X. `mods` is a
// modifier the form itself stands for.
struct Form {
  Intro intro;
  int number;
  char final;
  int mods;
  FormKey key;
};

constexpr Form kForms[] = {
    // ESC [ X: cursor keys, Home and End; F1 to F4 only carry modifiers this
    // way (ESC [ 1 ; 2 P), plain they come as ESC O P.
    {kCsi, 0, 'A', 0, kUp},
    {kCsi, 0, 'B', 0, kDown},
    {kCsi, 0, 'C', 0, kRight},
    {kCsi, 0, 'D', 0, kLeft},
    {kCsi, 0, 'H', 0, kHome},
    {kCsi, 0, 'F', 0, kEnd},
    {kCsi, 0, 'P', 0, kF1},
    {kCsi, 0, 'Q', 0, kF2},
    {kCsi, 0, 'R', 0, kF3},
    {kCsi, 0, 'S', 0, kF4},
    {kCsi, 0, 'Z', 0, kShiftTab},
    // rxvt's Shift+arrows; the PC gives Shift+arrow the plain code anyway.
    {kCsi, 0, 'a', kModShift, kUp},
    {kCsi, 0, 'b', kModShift, kDown},
    {kCsi, 0, 'c', kModShift, kRight},
    {kCsi, 0, 'd', kModShift, kLeft},
    // ESC [ n ~, the VT220 numbering. Home and End are 1 and 4 on VT220 and
    // the Linux console, 7 and 8 on rxvt; 16 and 22 were gaps on the VT220
    // keyboard and stayed gaps.
    {kCsi, 1, '~', 0, kHome},
    {kCsi, 2, '~', 0, kInsert},
    {kCsi, 3, '~', 0, kDelete},
    {kCsi, 4, '~', 0, kEnd},
    {kCsi, 5, '~', 0, kPgUp},
    {kCsi, 6, '~', 0, kPgDn},
    {kCsi, 7, '~', 0, kHome},
    {kCsi, 8, '~', 0, kEnd},
    {kCsi, 11, '~', 0, kF1},
    {kCsi, 12, '~', 0, kF2},
    {kCsi, 13, '~', 0, kF3},
    {kCsi, 14, '~', 0, kF4},
    {kCsi, 15, '~', 0, kF5},
    {kCsi, 17, '~', 0, kF6},
    {kCsi, 18, '~', 0, kF7},
    {kCsi, 19, '~', 0, kF8},
    {kCsi, 20, '~', 0, kF9},
    {kCsi, 21, '~', 0, kF10},
    {kCsi, 23, '~', 0, kF11},
    {kCsi, 24, '~', 0, kF12},
    // ESC O X: cursor keys in application mode, and F1 to F4 nearly
    // everywhere; a modifier comes as digits before X (ESC O 5 A).
    {kSs3, 0, 'A', 0, kUp},
    {kSs3, 0, 'B', 0, kDown},
    {kSs3, 0, 'C', 0, kRight},
    {kSs3, 0, 'D', 0, kLeft},
    {kSs3, 0, 'H', 0, kHome},
    {kSs3, 0, 'F', 0, kEnd},
    {kSs3, 0, 'P', 0, kF1},
    {kSs3, 0, 'Q', 0, kF2},
    {kSs3, 0, 'R', 0, kF3},
    {kSs3, 0, 'S', 0, kF4},
    // rxvt's Ctrl+arrows.
    {kSs3, 0, 'a', kModCtrl, kUp},
    {kSs3, 0, 'b', kModCtrl, kDown},
    {kSs3, 0, 'c', kModCtrl, kRight},
    {kSs3, 0, 'd', kModCtrl, kLeft},
    // The numeric keypad in application mode: the PC sees what is printed
    // on the keys.
    {kSs3, 0, 'p', 0, Char('0')},
    {kSs3, 0, 'q', 0, Char('1')},
    {kSs3, 0, 'r', 0, Char('2')},
    {kSs3, 0, 's', 0, Char('3')},
    {kSs3, 0, 't', 0, Char('4')},
    {kSs3, 0, 'u', 0, Char('5')},
    {kSs3, 0, 'v', 0, Char('6')},
    {kSs3, 0, 'w', 0, Char('7')},
    {kSs3, 0, 'x', 0, Char('8')},
    {kSs3, 0, 'y', 0, Char('9')},
    {kSs3, 0, 'M', 0, Char(code::kEnter)},
    {kSs3, 0, 'k', 0, Char('+')},
    {kSs3, 0, 'm', 0, Char('-')},
    {kSs3, 0, 'j', 0, Char('*')},
    {kSs3, 0, 'o', 0, Char('/')},
    {kSs3, 0, 'n', 0, Char('.')},
    {kSs3, 0, 'l', 0, Char(',')},
    {kSs3, 0, 'X', 0, Char('=')},
    // The Linux console's F1 to F5: ESC [ [ A to E.
    {kLinux, 0, 'A', 0, kF1},
    {kLinux, 0, 'B', 0, kF2},
    {kLinux, 0, 'C', 0, kF3},
    {kLinux, 0, 'D', 0, kF4},
    {kLinux, 0, 'E', 0, kF5},
};

// rxvt puts the modifier in the final byte of ESC [ n ~ instead.
constexpr struct {
  char final;
  int mods;
} kRxvtFinals[] = {{'^', kModCtrl}, {'$', kModShift}, {'@', kModCtrl | kModShift}};

constexpr uint8_t kEsc = 0x1B;

// Enough for any key or report we know; a longer sequence is noise.
constexpr size_t kMaxHeld = 64;

// Larger than any key's number or modifier, so it matches nothing.
constexpr int kBadNumber = 10000;

const Form* find_form(Intro intro, int number, uint8_t final_byte) {
  for (const Form& f : kForms)
    if (f.intro == intro && f.number == number && static_cast<uint8_t>(f.final) == final_byte)
      return &f;
  return nullptr;
}

void emit(const Form* form, int mods, std::vector<Key>& keys) {
  if (!form) return;
  const FormKey& k = form->key;
  mods |= form->mods;
  if (!k.extended) {
    keys.push_back(k.byte);
    return;
  }
  keys.push_back(
      extended_key(k.named, mods & kModShift, mods & kModCtrl, mods & (kModAlt | kModMeta)));
}

// The bits of an xterm modifier parameter. Lock bits above Meta (kitty sends
// Num Lock as 128) do not change the key.
int modifier_bits(int param) {
  return param > 1 ? (param - 1) & 15 : 0;
}

void emit_alt(uint8_t b, std::vector<Key>& keys) {
  keys.push_back(Key::extended_key(static_cast<uint8_t>(alt_scan_code(b))));
}

// Splits "n;m" into numbers; an empty one is -1. False for anything else: a
// private marker, a sub-parameter, an intermediate byte, a third parameter.
bool parse_params(const std::string& s, int (&out)[2], int& count) {
  count = 0;
  out[0] = out[1] = -1;
  if (s.empty()) return true;
  count = 1;
  for (char c : s) {
    if (c == ';') {
      if (count == 2) return false;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& v = out[count - 1];
      v = v < 0 ? 0 : v;
      v = v >= kBadNumber / 10 ? kBadNumber : v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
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

void KeyDecoder::feed(const void* bytes, size_t n, int64_t now_ms, std::vector<Key>& keys) {
  // The host may hand over bytes late without a tick() between: what was held
  // before a long enough pause is settled on its own first.
  tick(now_ms, keys);
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < n; ++i)
    while (step(p[i], keys) == Step::kAgain) {
    }
  if (n > 0) last_ms_ = now_ms;
}

void KeyDecoder::tick(int64_t now_ms, std::vector<Key>& keys) {
  if (state_ == State::kGround || now_ms - last_ms_ < kEscapeTimeoutMs) return;
  switch (state_) {
    case State::kAltEscape: keys.push_back(code::kEscape); [[fallthrough]];
    case State::kEscape: keys.push_back(code::kEscape); break;
    case State::kSs3:
      // Nothing followed ESC O, so it was Alt+O.
      if (held_.empty() && !overflow_) alt_o(keys);
      break;
    default: break;
  }
  // Anything else was cut off: a partial character or sequence is dropped
  // whole rather than let its bytes through as keys.
  reset();
}

int64_t KeyDecoder::deadline() const {
  return state_ == State::kGround ? -1 : last_ms_ + kEscapeTimeoutMs;
}

void KeyDecoder::reset() {
  state_ = State::kGround;
  alt_ = false;
  held_.clear();
  overflow_ = false;
  need_ = 0;
}

KeyDecoder::Step KeyDecoder::step(uint8_t b, std::vector<Key>& keys) {
  switch (state_) {
    case State::kGround: return ground(b, keys);
    case State::kUtf8: return utf8(b, keys);
    case State::kEscape: return escape(b, keys);
    case State::kAltEscape: return alt_escape(b, keys);
    case State::kCsi: return csi(b, keys);
    case State::kLinuxFKey: return linux_fkey(b, keys);
    case State::kMouse: return mouse();
    case State::kSs3: return ss3(b, keys);
    case State::kOsc: return osc(b);
    case State::kOscEscape: return osc_escape(b);
  }
  return Step::kTaken;
}

void KeyDecoder::hold(uint8_t b) {
  if (held_.size() < kMaxHeld)
    held_ += static_cast<char>(b);
  else
    overflow_ = true;
}

KeyDecoder::Step KeyDecoder::ground(uint8_t b, std::vector<Key>& keys) {
  if (b == kEsc) {
    state_ = State::kEscape;
  } else if (b == 0) {
    // Ctrl+Space as the PC reports Ctrl+@; a bare 0 would take the next
    // key for its second code.
    keys.push_back(Key::extended_key(code::kCtrlAt));
  } else if (b == 0x7F) {
    keys.push_back(code::kBackspace);
  } else if (b < 0x80) {
    keys.push_back(b);
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::kUtf8;
    need_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    held_.assign(1, static_cast<char>(b));
  }
  // Other bytes from 0x80 up start no UTF-8 character: dropped.
  return Step::kTaken;
}

KeyDecoder::Step KeyDecoder::utf8(uint8_t b, std::vector<Key>& keys) {
  if ((b & 0xC0) != 0x80) {
    reset();
    return Step::kAgain;
  }
  held_ += static_cast<char>(b);
  if (held_.size() == need_) {
    finish_utf8(keys);
    reset();
  }
  return Step::kTaken;
}

KeyDecoder::Step KeyDecoder::escape(uint8_t b, std::vector<Key>& keys) {
  if (b == '[') {
    state_ = State::kCsi;
  } else if (b == 'O') {
    state_ = State::kSs3;
  } else if (b == ']') {
    state_ = State::kOsc;
  } else if (b == kEsc) {
    state_ = State::kAltEscape;
  } else if (alt_scan_code(b) >= 0) {
    emit_alt(b, keys);
    reset();
  } else {
    keys.push_back(code::kEscape);
    reset();
    return Step::kAgain;
  }
  return Step::kTaken;
}

KeyDecoder::Step KeyDecoder::alt_escape(uint8_t b, std::vector<Key>& keys) {
  if (b == '[' || b == 'O') {
    alt_ = true;
    state_ = b == '[' ? State::kCsi : State::kSs3;
    return Step::kTaken;
  }
  // Not an Alt-prefixed sequence: the first Escape was the Escape key, and
  // the second starts afresh.
  keys.push_back(code::kEscape);
  state_ = State::kEscape;
  return Step::kAgain;
}

KeyDecoder::Step KeyDecoder::csi(uint8_t b, std::vector<Key>& keys) {
  if (foreign(b)) {
    reset();
    return Step::kAgain;
  }
  if (held_.empty() && !overflow_ && b == '[') {
    state_ = State::kLinuxFKey;
  } else if (held_.empty() && !overflow_ && b == 'M') {
    state_ = State::kMouse;
    need_ = 3;
  } else if (b >= 0x40 || (b == '$' && all_digits(held_))) {
    // '$' is an intermediate byte by the book, but rxvt ends Shift+key
    // with it; a report such as ESC [ 2 ; 1 $ y still reads through.
    finish_csi(b, keys);
    reset();
  } else {
    hold(b);
  }
  return Step::kTaken;
}

KeyDecoder::Step KeyDecoder::linux_fkey(uint8_t b, std::vector<Key>& keys) {
  if (foreign(b)) {
    reset();
    return Step::kAgain;
  }
  emit(find_form(kLinux, 0, b), alt_ ? kModAlt : 0, keys);
  reset();
  return Step::kTaken;
}

KeyDecoder::Step KeyDecoder::mouse() {
  // The report's three bytes are raw values, whatever they look like.
  if (--need_ == 0) reset();
  return Step::kTaken;
}

KeyDecoder::Step KeyDecoder::ss3(uint8_t b, std::vector<Key>& keys) {
  if (b >= '0' && b <= '9') {
    hold(b);
    return Step::kTaken;
  }
  if (!foreign(b) && b >= 0x40) {
    finish_ss3(b, keys);
    reset();
    return Step::kTaken;
  }
  // ESC O and then no sequence: it was Alt+O.
  if (held_.empty() && !overflow_) alt_o(keys);
  reset();
  return Step::kAgain;
}

KeyDecoder::Step KeyDecoder::osc(uint8_t b) {
  if (b == 0x07)
    reset();
  else if (b == kEsc)
    state_ = State::kOscEscape;
  return Step::kTaken;
}

KeyDecoder::Step KeyDecoder::osc_escape(uint8_t b) {
  reset();
  if (b == '\\') return Step::kTaken;
  // An Escape that does not end the string starts something new.
  state_ = State::kEscape;
  return Step::kAgain;
}

void KeyDecoder::alt_o(std::vector<Key>& keys) const {
  if (alt_) keys.push_back(code::kEscape);
  emit_alt('O', keys);
}

void KeyDecoder::finish_csi(uint8_t final_byte, std::vector<Key>& keys) {
  if (overflow_) return;
  int forced = 0;
  bool rxvt = false;
  for (const auto& r : kRxvtFinals) {
    if (static_cast<uint8_t>(r.final) == final_byte) {
      forced = r.mods;
      final_byte = '~';
      rxvt = true;
    }
  }
  int params[2];
  int count;
  if (!parse_params(held_, params, count)) return;
  if (rxvt && count != 1) return;
  if (params[1] >= kBadNumber) return;
  int number = params[0];
  if (final_byte == '~') {
    if (number <= 0) return;
  } else {
    if (number != -1 && number != 1) return;
    number = 0;
  }
  int mods = forced | modifier_bits(params[1]) | (alt_ ? kModAlt : 0);
  emit(find_form(kCsi, number, final_byte), mods, keys);
}

void KeyDecoder::finish_ss3(uint8_t final_byte, std::vector<Key>& keys) {
  if (overflow_) return;
  int params[2];
  int count;
  parse_params(held_, params, count);  // digits only, so always one number
  if (params[0] >= kBadNumber) return;
  emit(find_form(kSs3, 0, final_byte), modifier_bits(params[0]) | (alt_ ? kModAlt : 0), keys);
}

void KeyDecoder::finish_utf8(std::vector<Key>& keys) {
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  static constexpr uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t ch = static_cast<uint8_t>(held_[0]) & kLeadMask[need_];
  for (size_t i = 1; i < held_.size(); ++i)
    ch = (ch << 6) | (static_cast<uint8_t>(held_[i]) & 0x3F);
  // Overlong forms and surrogates are not characters.
  if (ch < kMin[need_] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return;
  const int b = typed_byte(ch);
  if (b >= 0) keys.push_back(static_cast<uint8_t>(b));
}

}  // namespace pc
