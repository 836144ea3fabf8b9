#include "hosts/terminal/keys.h"

#include <optional>
#include <string>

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
      modified_key(k.named, mods & kModShift, mods & kModCtrl, mods & (kModAlt | kModMeta)));
}

// The bits of an xterm modifier parameter. Lock bits above Meta (kitty sends
// Num Lock as 128) do not change the key.
int modifier_bits(int param) {
  return param > 1 ? (param - 1) & 15 : 0;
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

// A character's key: DEL is the Backspace key, anything else what the code
// page types. With an Escape before it, Alt with a letter or digit; with
// anything else the PC has no Alt code, so the Escape is a key of its own.
void char_keys(char32_t ch, bool alt, std::vector<Key>& keys) {
  if (alt) {
    if (const std::optional<Key> key = alt_key(ch)) {
      keys.push_back(*key);
      return;
    }
    keys.push_back(code::kEscape);
  }
  if (ch == 0x7F) {
    keys.push_back(code::kBackspace);
  } else if (const std::optional<Key> key = typed_key(ch)) {
    keys.push_back(*key);
  }
}

// ESC [ params final: rxvt puts the modifier in the final of ESC [ n ~
// instead, and other keys take no number but 1 before their modifier.
void csi_keys(const std::string& params_text, uint8_t final_byte, int mods,
              std::vector<Key>& keys) {
  bool rxvt = false;
  for (const auto& r : kRxvtFinals) {
    if (static_cast<uint8_t>(r.final) == final_byte) {
      mods |= r.mods;
      final_byte = '~';
      rxvt = true;
    }
  }
  int params[2];
  int count;
  if (!parse_params(params_text, params, count)) return;
  if (rxvt && count != 1) return;
  if (params[1] >= kBadNumber) return;
  int number = params[0];
  if (final_byte == '~') {
    if (number <= 0) return;
  } else {
    if (number != -1 && number != 1) return;
    number = 0;
  }
  emit(find_form(kCsi, number, final_byte), mods | modifier_bits(params[1]), keys);
}

// ESC O digits final: the digits are the modifier.
void ss3_keys(const std::string& digits, uint8_t final_byte, int mods, std::vector<Key>& keys) {
  int params[2];
  int count;
  if (!parse_params(digits, params, count) || count > 1 || params[0] >= kBadNumber) return;
  emit(find_form(kSs3, 0, final_byte), mods | modifier_bits(params[0]), keys);
}

}  // namespace

void token_keys(const KeyToken& t, std::vector<Key>& keys) {
  const int alt = t.alt ? kModAlt : 0;
  switch (t.kind) {
    case KeyToken::Kind::kEscape: keys.push_back(code::kEscape); return;
    case KeyToken::Kind::kChar: char_keys(t.ch, t.alt, keys); return;
    case KeyToken::Kind::kCsi: csi_keys(t.params, static_cast<uint8_t>(t.ch), alt, keys); return;
    case KeyToken::Kind::kSs3: ss3_keys(t.params, static_cast<uint8_t>(t.ch), alt, keys); return;
    case KeyToken::Kind::kLinux:
      emit(find_form(kLinux, 0, static_cast<uint8_t>(t.ch)), alt, keys);
      return;
  }
}

void KeyDecoder::feed(const void* bytes, size_t n, int64_t now_ms, std::vector<Key>& keys) {
  tokenizer_.feed(bytes, n, now_ms, tokens_);
  map_tokens(keys);
}

void KeyDecoder::tick(int64_t now_ms, std::vector<Key>& keys) {
  tokenizer_.tick(now_ms, tokens_);
  map_tokens(keys);
}

void KeyDecoder::map_tokens(std::vector<Key>& keys) {
  for (const KeyToken& t : tokens_) token_keys(t, keys);
  tokens_.clear();
}

}  // namespace pc
