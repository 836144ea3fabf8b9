// The terminal's key decoder in its two halves, each against a table: the
// tokenizer, bytes to tokens (fed whole, a byte at a time, split anywhere,
// all in one stream), and the key map, tokens to PC keys. Every token the
// first table gives has its keys in the second, so together they say what
// every input reads as; the whole decoder is checked against both, and
// against the Escape time-out.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "hosts/terminal/keys.h"
#include "hosts/terminal/tokens.h"
#include "testkit/key_codes.h"

namespace pc {

void PrintTo(const KeyToken& t, std::ostream* os) {
  static const char* const kKinds[] = {"char", "escape", "csi", "ss3", "linux"};
  *os << (t.alt ? "alt " : "") << kKinds[static_cast<int>(t.kind)] << " " << uint32_t(t.ch);
  if (!t.params.empty()) *os << " \"" << t.params << "\"";
}

}  // namespace pc

namespace {

using namespace std::string_literals;
using pc::KeyToken;
using testkit::alt;
using testkit::ext;
using testkit::Held;
using testkit::keys;
using testkit::Keys;
using enum pc::NamedKey;
using Tokens = std::vector<KeyToken>;

// Tokens by what they are.
KeyToken Ch(char32_t c) {
  return {KeyToken::Kind::kChar, false, c, {}};
}
KeyToken AltCh(char32_t c) {
  return {KeyToken::Kind::kChar, true, c, {}};
}
KeyToken Esc() {
  return {KeyToken::Kind::kEscape, false, 0, {}};
}
KeyToken Csi(std::string params, char final_byte, bool alt = false) {
  return {KeyToken::Kind::kCsi, alt, static_cast<uint8_t>(final_byte), std::move(params)};
}
KeyToken Ss3(std::string digits, char final_byte, bool alt = false) {
  return {KeyToken::Kind::kSs3, alt, static_cast<uint8_t>(final_byte), std::move(digits)};
}
KeyToken Linux(char final_byte, bool alt = false) {
  return {KeyToken::Kind::kLinux, alt, static_cast<uint8_t>(final_byte), {}};
}
// The characters of a text, one token each.
Tokens Chars(const std::string& text) {
  Tokens t;
  for (char c : text) t.push_back(Ch(static_cast<uint8_t>(c)));
  return t;
}
Tokens Then(std::initializer_list<Tokens> parts) {
  Tokens all;
  for (const Tokens& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Ctrl+@, which a terminal sends as a NUL byte.
const Keys kCtrlAt = {pc::Key::extended_key(pc::code::kCtrlAt)};

// ---- The tokenizer's table ---------------------------------------------------

// What the terminal sends and the tokens it is. `waits` marks input whose
// end is only settled by the Escape time-out.
struct TokenCase {
  std::string bytes;
  Tokens tokens;
  bool waits = false;
};

// The grammar's cases; the forms of every key follow from the pattern
// further down.
const TokenCase kTokenCases[] = {
    // Bytes the key map reads otherwise than as themselves.
    {"\x7f", {Ch(0x7F)}},
    {"\x00"s, {Ch(0)}},

    // Escape, alone or followed by something that is no sequence.
    {"\x1b", {Esc()}, true},
    {"\x1b\x1b", {Esc(), Esc()}, true},
    {"\x1b\x1b\x1b", {Esc(), Esc(), Esc()}, true},
    {"\x1b,", {AltCh(',')}},
    {"\x1b ", {AltCh(' ')}},
    {"\x1b\r", {AltCh('\r')}},
    {"\x1b\x7f", {AltCh(0x7F)}},
    {"\x1b\x00"s, {AltCh(0)}},
    {"\x1b\xc3\xb1", {Esc(), Ch(U'ñ')}},
    {"\x1b\x1b,", {Esc(), AltCh(',')}},
    {"\x1b\x1bx", {Esc(), AltCh('x')}},
    {"\x1b\x1bO", {Esc(), AltCh('O')}, true},
    {"\x1bO ", {AltCh('O'), Ch(' ')}},
    {"\x1bO\x03", {AltCh('O'), Ch(3)}},
    {"\x1bO\x1b[A", {AltCh('O'), Csi("", 'A')}},
    {"\x1b[", {}, true},
    {"\x1b\x1b[", {}, true},
    {"\x1bO5", {}, true},
    {"\x1b[1;5", {}, true},
    {"\x1b[[", {}, true},
    {"\x1b[M!", {}, true},
    {"\x1b]0;ti", {}, true},

    // A byte that cannot be inside a sequence cuts it and is a token.
    {"\x1b[1;5\x03", {Ch(3)}},
    {"\x1b[1;5\x7f", {Ch(0x7F)}},
    {"\x1b[1;5\xc3\xb1", {Ch(U'ñ')}},
    {"\x1b[1;5\x1b[A", {Csi("", 'A')}},
    {"\x1bO5\rx", {Ch('\r'), Ch('x')}},
    {"\x1b[[\x1b[B", {Csi("", 'B')}},

    // Other forms of the extended keys.
    {"\x1b[7~", {Csi("7", '~')}},  // rxvt
    {"\x1b[8~", {Csi("8", '~')}},
    {"\x1b[7;5~", {Csi("7;5", '~')}},
    {"\x1b[8;3~", {Csi("8;3", '~')}},
    {"\x1b[;5A", {Csi(";5", 'A')}},
    {"\x1b[[A", {Linux('A')}},  // the Linux console
    {"\x1b[[B", {Linux('B')}},
    {"\x1b[[C", {Linux('C')}},
    {"\x1b[[D", {Linux('D')}},
    {"\x1b[[E", {Linux('E')}},
    {"\x1b\x1b[[A", {Linux('A', true)}},
    {"\x1b[Z", {Csi("", 'Z')}},
    {"\x1b[a", {Csi("", 'a')}},  // rxvt
    {"\x1b[b", {Csi("", 'b')}},
    {"\x1b[c", {Csi("", 'c')}},
    {"\x1b[d", {Csi("", 'd')}},
    {"\x1b\x1b[a", {Csi("", 'a', true)}},
    {"\x1bOa", {Ss3("", 'a')}},
    {"\x1bOb", {Ss3("", 'b')}},
    {"\x1bOc", {Ss3("", 'c')}},
    {"\x1bOd", {Ss3("", 'd')}},
    {"\x1b[1;129A", {Csi("1;129", 'A')}},

    // The keypad in application mode.
    {"\x1bOp", {Ss3("", 'p')}},
    {"\x1bOq", {Ss3("", 'q')}},
    {"\x1bOr", {Ss3("", 'r')}},
    {"\x1bOs", {Ss3("", 's')}},
    {"\x1bOt", {Ss3("", 't')}},
    {"\x1bOu", {Ss3("", 'u')}},
    {"\x1bOv", {Ss3("", 'v')}},
    {"\x1bOw", {Ss3("", 'w')}},
    {"\x1bOx", {Ss3("", 'x')}},
    {"\x1bOy", {Ss3("", 'y')}},
    {"\x1bOM", {Ss3("", 'M')}},
    {"\x1bOk", {Ss3("", 'k')}},
    {"\x1bOm", {Ss3("", 'm')}},
    {"\x1bOj", {Ss3("", 'j')}},
    {"\x1bOo", {Ss3("", 'o')}},
    {"\x1bOn", {Ss3("", 'n')}},
    {"\x1bOl", {Ss3("", 'l')}},
    {"\x1bOX", {Ss3("", 'X')}},
    {"\x1bO5k", {Ss3("5", 'k')}},

    // Sequences that are no key end where the grammar says; the next key
    // is a token of its own.
    {"\x1b[1;5Xx", {Csi("1;5", 'X'), Ch('x')}},
    {"\x1b[99~x", {Csi("99", '~'), Ch('x')}},
    {"\x1b[16~x", {Csi("16", '~'), Ch('x')}},
    {"\x1b[0~x", {Csi("0", '~'), Ch('x')}},
    {"\x1b[~x", {Csi("", '~'), Ch('x')}},
    {"\x1b[5Ax", {Csi("5", 'A'), Ch('x')}},
    {"\x1b[1;2;3Ax", {Csi("1;2;3", 'A'), Ch('x')}},
    {"\x1b[1:5Ax", {Csi("1:5", 'A'), Ch('x')}},
    {"\x1b[1;99999Ax", {Csi("1;99999", 'A'), Ch('x')}},
    {"\x1b[2;5^x", {Csi("2;5", '^'), Ch('x')}},
    {"\x1bOzx", {Ss3("", 'z'), Ch('x')}},
    {"\x1b[?1;2cx", {Csi("?1;2", 'c'), Ch('x')}},
    {"\x1b[>0;276;0cx", {Csi(">0;276;0", 'c'), Ch('x')}},
    {"\x1b[=1ux", {Csi("=1", 'u'), Ch('x')}},
    {"\x1b[97;5ux", {Csi("97;5", 'u'), Ch('x')}},
    {"\x1b[12;40Rx", {Csi("12;40", 'R'), Ch('x')}},
    {"\x1b[2;1$yx", {Csi("2;1$", 'y'), Ch('x')}},
    {"\x1b[?2004;1$yx", {Csi("?2004;1$", 'y'), Ch('x')}},
    {"\x1b[2 qx", {Csi("2 ", 'q'), Ch('x')}},
    {"\x1b[Ix", {Csi("", 'I'), Ch('x')}},
    {"\x1b[Ox", {Csi("", 'O'), Ch('x')}},
    {"\x1b[<0;10;5Mx", {Csi("<0;10;5", 'M'), Ch('x')}},
    {"\x1b[<0;10;5mx", {Csi("<0;10;5", 'm'), Ch('x')}},
    {"\x1b[<64;200;50Mx", {Csi("<64;200;50", 'M'), Ch('x')}},
    {"\x1b[32;10;5Mx", {Csi("32;10;5", 'M'), Ch('x')}},
    {"\x1b[200~\x1b[201~x", {Csi("200", '~'), Csi("201", '~'), Ch('x')}},
    {"\x1b[200~hola \xc3\xb1\r\x1b[201~x",
     Then({{Csi("200", '~')}, Chars("hola "), {Ch(U'ñ'), Ch('\r'), Csi("201", '~'), Ch('x')}})},

    // Mouse reports, string replies and runaway sequences vanish whole.
    {"\x1b[M !!x", {Ch('x')}},
    {"\x1b[M~~~x", {Ch('x')}},
    {"\x1b[M\x7f\x7f\x7fx", {Ch('x')}},
    {"\x1b[M\xff\xc3\xb1x", {Ch('x')}},
    {"\x1b\x1b[M !!x", {Ch('x')}},
    {"\x1b]11;rgb:0000/0000/0000\x07x", {Ch('x')}},
    {"\x1b]0;t\xc3\xadtulo\x1b\\x", {Ch('x')}},
    {"\x1b]0;a\x1b[A", {Csi("", 'A')}},
    {"\x1b[" + std::string(100, '1') + "~x", {Ch('x')}},
    {"\x1b[" + std::string(200, ';') + "Ax", {Ch('x')}},
    {"\x1b[" + std::string(70, '0') + "1;5Ax", {Ch('x')}},
    {"\x1bO" + std::string(100, '5') + "Ax", {Ch('x')}},
    {"\x1b[" + std::string(100, '1') + "\x03", {Ch(3)}},
    {"\x1b[" + std::string(64, '1') + "~", {Csi(std::string(64, '1'), '~')}},  // just fits

    // UTF-8 that is no character at all vanishes; a character the code
    // page lacks is still a token (the key map drops it).
    {"\xc3"s + "a", {Ch('a')}},
    {"\xc3\xc3\xb1", {Ch(U'ñ')}},
    {"\xc3\x1b[A", {Csi("", 'A')}},
    {"\xc3", {}, true},
    {"\xc3\xb1\xc3", {Ch(U'ñ')}, true},
    {"\xe2\x94", {}, true},
    {"\xe2\x94"s + "a", {Ch('a')}},
    {"\xf0\x9f\x98", {}, true},
    {"\x80", {}},
    {"\xbf", {}},
    {"\xb1"s + "a", {Ch('a')}},
    {"\xc0\x80", {}},
    {"\xc1\xbf", {}},
    {"\xe0\x80\x80", {}},
    {"\xe0\x9f\xbf", {}},
    {"\xf0\x8f\xbf\xbf", {}},
    {"\xed\xa0\x80", {}},
    {"\xf4\x90\x80\x80", {}},
    {"\xf5\x80\x80\x80", {}},
    {"\xfe", {}},
    {"\xff", {}},
    {"\xe2\x82\xac", {Ch(U'€')}},
    {"\xf0\x9f\x98\x80", {Ch(U'\U0001F600')}},  // an emoji
    {"\xc2\xa0", {Ch(0xA0)}},                   // no-break space
    {"\xe2\x99\xaa", {Ch(U'♪')}},
    {"\xe2\x97\x98", {Ch(U'◘')}},
    {"\xe2\x8c\x82", {Ch(U'⌂')}},
};

// ---- The key map's table ------------------------------------------------------

struct MapCase {
  KeyToken token;
  Keys keys;
};

// The map's cases that do not follow from the per-key pattern below.
const MapCase kMapCases[] = {
    // Keys the PC reads differently from the byte.
    {Ch(0x7F), {pc::code::kBackspace}},
    {Ch(0), kCtrlAt},
    {Esc(), {pc::code::kEscape}},

    // An Escape before a character Alt has no code with is a key of its own.
    {AltCh(','), {27, ','}},
    {AltCh(' '), {27, ' '}},
    {AltCh('\r'), {27, 13}},
    {AltCh(0x7F), {27, 8}},
    {AltCh(0), keys({{pc::code::kEscape}, kCtrlAt})},
    {AltCh(U'ñ'), {27, 0xA4}},

    // Other forms of the extended keys.
    {Csi("7", '~'), ext(kHome)},  // rxvt
    {Csi("8", '~'), ext(kEnd)},
    {Csi("7;5", '~'), ext(kHome, Held::kCtrl)},
    {Csi("8;3", '~'), ext(kEnd, Held::kAlt)},
    {Csi(";5", 'A'), ext(kUp, Held::kCtrl)},
    {Linux('A'), ext(kF1)},  // the Linux console
    {Linux('B'), ext(kF2)},
    {Linux('C'), ext(kF3)},
    {Linux('D'), ext(kF4)},
    {Linux('E'), ext(kF5)},
    {Linux('A', true), ext(kF1, Held::kAlt)},
    {Csi("", 'Z'), ext(kShiftTab)},
    {Csi("", 'a'), ext(kUp, Held::kShift)},  // rxvt
    {Csi("", 'b'), ext(kDown, Held::kShift)},
    {Csi("", 'c'), ext(kRight, Held::kShift)},
    {Csi("", 'd'), ext(kLeft, Held::kShift)},
    {Csi("", 'a', true), ext(kUp, Held::kAlt)},
    {Ss3("", 'a'), ext(kUp, Held::kCtrl)},
    {Ss3("", 'b'), ext(kDown, Held::kCtrl)},
    {Ss3("", 'c'), ext(kRight, Held::kCtrl)},
    {Ss3("", 'd'), ext(kLeft, Held::kCtrl)},
    {Csi("1;129", 'A'), ext(kUp)},  // kitty's Num Lock bit changes nothing

    // The keypad in application mode gives plain characters.
    {Ss3("", 'p'), {'0'}},
    {Ss3("", 'q'), {'1'}},
    {Ss3("", 'r'), {'2'}},
    {Ss3("", 's'), {'3'}},
    {Ss3("", 't'), {'4'}},
    {Ss3("", 'u'), {'5'}},
    {Ss3("", 'v'), {'6'}},
    {Ss3("", 'w'), {'7'}},
    {Ss3("", 'x'), {'8'}},
    {Ss3("", 'y'), {'9'}},
    {Ss3("", 'M'), {pc::code::kEnter}},
    {Ss3("", 'k'), {'+'}},
    {Ss3("", 'm'), {'-'}},
    {Ss3("", 'j'), {'*'}},
    {Ss3("", 'o'), {'/'}},
    {Ss3("", 'n'), {'.'}},
    {Ss3("", 'l'), {','}},
    {Ss3("", 'X'), {'='}},
    {Ss3("5", 'k'), {'+'}},

    // Sequences that are no key give none.
    {Csi("1;5", 'X'), {}},
    {Csi("99", '~'), {}},
    {Csi("16", '~'), {}},
    {Csi("0", '~'), {}},
    {Csi("", '~'), {}},
    {Csi("5", 'A'), {}},
    {Csi("1;2;3", 'A'), {}},
    {Csi("1:5", 'A'), {}},
    {Csi("1;99999", 'A'), {}},
    {Csi("2;5", '^'), {}},
    {Ss3("", 'z'), {}},
    {Ss3("99999", 'A'), {}},
    {Csi("?1;2", 'c'), {}},
    {Csi(">0;276;0", 'c'), {}},
    {Csi("=1", 'u'), {}},
    {Csi("97;5", 'u'), {}},
    {Csi("12;40", 'R'), {}},
    {Csi("2;1$", 'y'), {}},
    {Csi("?2004;1$", 'y'), {}},
    {Csi("2 ", 'q'), {}},
    {Csi("", 'I'), {}},
    {Csi("", 'O'), {}},
    {Csi("<0;10;5", 'M'), {}},
    {Csi("<0;10;5", 'm'), {}},
    {Csi("<64;200;50", 'M'), {}},
    {Csi("32;10;5", 'M'), {}},
    {Csi("200", '~'), {}},
    {Csi("201", '~'), {}},
    {Csi(std::string(64, '1'), '~'), {}},

    // Characters the code page lacks, or whose glyph only looks like a key.
    {Ch(U'€'), {}},
    {Ch(U'\U0001F600'), {}},  // an emoji
    {Ch(0xA0), {}},           // no-break space: byte 255 only looks like it
    {Ch(U'♪'), {}},           // byte 13's glyph, but typing it is not Enter
    {Ch(U'◘'), {}},           // byte 8's glyph is not Backspace
    {Ch(U'⌂'), {}},           // byte 127's glyph
};

// ---- Every key's forms, into both tables ---------------------------------------

// An input that is one token, and the keys the token is.
struct Form {
  std::string bytes;
  KeyToken token;
  Keys keys;
  bool waits = false;
};

// An extended key in the forms xterm and most terminals send. `vt` is its
// ESC [ n ~ number, `csi` and `ss3` its final after ESC [ and ESC O; 0 where
// the key has no such form.
struct ExtKey {
  pc::NamedKey key;
  int vt;
  char csi, ss3;
};

const ExtKey kExtKeys[] = {
    {kF1, 11, 'P', 'P'},  {kF2, 12, 'Q', 'Q'},  {kF3, 13, 'R', 'R'},  {kF4, 14, 'S', 'S'},
    {kF5, 15, 0, 0},      {kF6, 17, 0, 0},      {kF7, 18, 0, 0},      {kF8, 19, 0, 0},
    {kF9, 20, 0, 0},      {kF10, 21, 0, 0},     {kF11, 23, 0, 0},     {kF12, 24, 0, 0},
    {kUp, 0, 'A', 'A'},   {kDown, 0, 'B', 'B'}, {kLeft, 0, 'D', 'D'}, {kRight, 0, 'C', 'C'},
    {kHome, 1, 'H', 'H'}, {kEnd, 4, 'F', 'F'},  {kPgUp, 5, 0, 0},     {kPgDn, 6, 0, 0},
    {kInsert, 2, 0, 0},   {kDelete, 3, 0, 0},
};

// xterm's modifier parameter and the modifier the PC code is read with:
// Ctrl wins, then Alt (or Meta), then Shift.
const struct {
  const char* param;
  Held held;
} kModifiers[] = {
    {"1", Held::kNone}, {"2", Held::kShift}, {"3", Held::kAlt},   {"4", Held::kAlt},
    {"5", Held::kCtrl}, {"6", Held::kCtrl},  {"7", Held::kCtrl},  {"8", Held::kCtrl},
    {"9", Held::kAlt},  {"10", Held::kAlt},  {"13", Held::kCtrl}, {"16", Held::kCtrl},
};

// Alt with each of these gives the key's PC scan code.
const char kAltKeys[] = "qwertyuiopasdfghjklzxcvbnm1234567890";

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::vector<Form> AllForms() {
  std::vector<Form> forms;

  for (int b = 1; b < 127; ++b)
    if (b != 27) forms.push_back({std::string(1, static_cast<char>(b)), Ch(b), {uint8_t(b)}});

  for (int b = 128; b < 255; ++b) {
    const char32_t u = pc::cp437_to_unicode(uint8_t(b));
    forms.push_back({Utf8(u), Ch(u), {uint8_t(b)}});
  }

  for (const char* k = kAltKeys; *k; ++k) {
    forms.push_back({"\x1b"s + *k, AltCh(*k), alt(*k)});
    char upper = static_cast<char>(toupper(*k));
    if (upper != *k) forms.push_back({"\x1b"s + upper, AltCh(upper), alt(upper), upper == 'O'});
  }

  for (const ExtKey& k : kExtKeys) {
    // Each form plain, and with an Escape before it, which is Alt.
    auto add_plain = [&](const std::string& bytes, KeyToken token) {
      forms.push_back({bytes, token, ext(k.key)});
      token.alt = true;
      forms.push_back({"\x1b" + bytes, token, ext(k.key, Held::kAlt)});
    };
    auto add = [&](const std::string& bytes, KeyToken token, Held held) {
      forms.push_back({bytes, std::move(token), ext(k.key, held)});
    };
    if (k.vt) {
      const std::string n = std::to_string(k.vt);
      add_plain("\x1b[" + n + "~", Csi(n, '~'));
      for (const auto& m : kModifiers)
        add("\x1b[" + n + ";" + m.param + "~", Csi(n + ";" + m.param, '~'), m.held);
      add("\x1b[" + n + "^", Csi(n, '^'), Held::kCtrl);  // rxvt
      add("\x1b[" + n + "$", Csi(n, '$'), Held::kShift);
      add("\x1b[" + n + "@", Csi(n, '@'), Held::kCtrl);
      add("\x1b\x1b[" + n + "^", Csi(n, '^', true), Held::kCtrl);
    }
    if (k.csi) {
      add_plain("\x1b["s + k.csi, Csi("", k.csi));
      for (const auto& m : kModifiers)
        add("\x1b[1;"s + m.param + k.csi, Csi("1;"s + m.param, k.csi), m.held);
    }
    if (k.ss3) {
      add_plain("\x1bO"s + k.ss3, Ss3("", k.ss3));
      for (const auto& m : kModifiers) add("\x1bO"s + m.param + k.ss3, Ss3(m.param, k.ss3), m.held);
    }
  }
  return forms;
}

std::vector<TokenCase> AllTokenCases() {
  std::vector<TokenCase> cases(std::begin(kTokenCases), std::end(kTokenCases));
  for (const Form& f : AllForms()) cases.push_back({f.bytes, {f.token}, f.waits});
  return cases;
}

std::vector<MapCase> AllMapCases() {
  std::vector<MapCase> cases(std::begin(kMapCases), std::end(kMapCases));
  for (const Form& f : AllForms()) cases.push_back({f.token, f.keys});
  return cases;
}

std::string Show(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    char buf[8];
    if (c >= 0x20 && c < 0x7F && c != '\\')
      s += static_cast<char>(c);
    else
      s += (std::snprintf(buf, sizeof buf, "\\x%02x", c), buf);
  }
  return s;
}

constexpr int64_t kTimeout = pc::KeyTokenizer::kEscapeTimeoutMs;

// Feeds `pieces` 10 ms apart, well inside the time-out, and checks the whole
// result, and that the time-out settles exactly what was meant to wait.
void FeedAndCheck(const TokenCase& c, const std::vector<std::string>& pieces) {
  pc::KeyTokenizer t;
  Tokens all;
  int64_t now = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    now = 1000 + 10 * static_cast<int64_t>(i);
    t.feed(pieces[i].data(), pieces[i].size(), now, all);
  }
  if (c.waits) {
    EXPECT_EQ(t.deadline(), now + kTimeout);
    Tokens early;
    t.tick(now + kTimeout - 1, early);
    EXPECT_EQ(early, Tokens{});
    t.tick(now + kTimeout, all);
  }
  EXPECT_EQ(all, c.tokens);
  EXPECT_EQ(t.deadline(), -1);
}

TEST(KeyTokenizerTable, WholeInput) {
  for (const TokenCase& c : AllTokenCases()) {
    SCOPED_TRACE(Show(c.bytes));
    FeedAndCheck(c, {c.bytes});
  }
}

TEST(KeyTokenizerTable, OneByteAtATime) {
  for (const TokenCase& c : AllTokenCases()) {
    SCOPED_TRACE(Show(c.bytes));
    std::vector<std::string> pieces;
    for (char b : c.bytes) pieces.emplace_back(1, b);
    FeedAndCheck(c, pieces);
  }
}

TEST(KeyTokenizerTable, EverySplitInTwo) {
  for (const TokenCase& c : AllTokenCases()) {
    for (size_t at = 1; at < c.bytes.size(); ++at) {
      SCOPED_TRACE(Show(c.bytes) + " split at " + std::to_string(at));
      FeedAndCheck(c, {c.bytes.substr(0, at), c.bytes.substr(at)});
    }
  }
}

// Every input in a row comes through: nothing one leaves behind spoils the
// next one.
TEST(KeyTokenizerTable, AllInOneStream) {
  std::string bytes;
  Tokens expected;
  for (const TokenCase& c : AllTokenCases()) {
    if (c.waits) continue;
    bytes += c.bytes;
    expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
  }
  pc::KeyTokenizer t;
  Tokens got;
  t.feed(bytes.data(), bytes.size(), 0, got);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(t.deadline(), -1);
}

TEST(KeyMapTable, EachTokenIsItsKeys) {
  for (const MapCase& c : AllMapCases()) {
    SCOPED_TRACE(testing::PrintToString(c.token));
    Keys got;
    pc::token_keys(c.token, got);
    EXPECT_EQ(got, c.keys);
  }
}

// The keys of `token` by the map's table, or null where the table has none.
const Keys* TableKeys(const std::vector<MapCase>& map, const KeyToken& token) {
  for (const MapCase& c : map)
    if (c.token == token) return &c.keys;
  return nullptr;
}

// The two tables join up: every token the tokenizer's table gives is in the
// key map's, so every input's keys are written down.
TEST(KeyMapTable, HasEveryTokenOfTheTokenizersTable) {
  const std::vector<MapCase> map = AllMapCases();
  for (const TokenCase& c : AllTokenCases())
    for (const KeyToken& t : c.tokens)
      EXPECT_NE(TableKeys(map, t), nullptr) << Show(c.bytes) << ": " << testing::PrintToString(t);
}

// The keys the tables say `c` reads as.
Keys TableKeys(const std::vector<MapCase>& map, const TokenCase& c) {
  Keys all;
  for (const KeyToken& t : c.tokens)
    if (const Keys* k = TableKeys(map, t)) all.insert(all.end(), k->begin(), k->end());
  return all;
}

// ---- The whole decoder ------------------------------------------------------------

// The decoder reads every input as the two tables say, at once and all in
// one stream.
TEST(KeyDecoder, ReadsAsTheTwoTablesSay) {
  const std::vector<MapCase> map = AllMapCases();
  std::string stream;
  Keys stream_keys;
  for (const TokenCase& c : AllTokenCases()) {
    SCOPED_TRACE(Show(c.bytes));
    const Keys want = TableKeys(map, c);
    pc::KeyDecoder d;
    Keys got;
    d.feed(c.bytes.data(), c.bytes.size(), 1000, got);
    if (c.waits) {
      EXPECT_EQ(d.deadline(), 1000 + pc::KeyDecoder::kEscapeTimeoutMs);
      d.tick(1000 + pc::KeyDecoder::kEscapeTimeoutMs, got);
    } else {
      stream += c.bytes;
      stream_keys.insert(stream_keys.end(), want.begin(), want.end());
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(d.deadline(), -1);
  }
  pc::KeyDecoder d;
  Keys got;
  d.feed(stream.data(), stream.size(), 0, got);
  EXPECT_EQ(got, stream_keys);
}

class KeyDecoderTimeout : public ::testing::Test {
 protected:
  Keys Feed(const std::string& bytes, int64_t now) {
    Keys got;
    d_.feed(bytes.data(), bytes.size(), now, got);
    return got;
  }
  Keys Tick(int64_t now) {
    Keys got;
    d_.tick(now, got);
    return got;
  }
  pc::KeyDecoder d_;
};

TEST_F(KeyDecoderTimeout, EscapeIsSettledAtFiftyMsNotBefore) {
  EXPECT_EQ(Feed("\x1b", 1000), Keys{});
  EXPECT_EQ(d_.deadline(), 1050);
  EXPECT_EQ(Tick(1049), Keys{});
  EXPECT_EQ(d_.deadline(), 1050);
  EXPECT_EQ(Tick(1050), Keys{pc::code::kEscape});
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Tick(2000), Keys{});
}

TEST_F(KeyDecoderTimeout, NothingHeldMeansNoDeadline) {
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Feed("a", 0), Keys{'a'});
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Feed("\x1b[A", 10), ext(kUp));
  EXPECT_EQ(d_.deadline(), -1);
}

TEST_F(KeyDecoderTimeout, DeadlineCountsFromTheLastByte) {
  Feed("\x1b", 0);
  Feed("[", 40);
  Feed("1;5", 80);
  EXPECT_EQ(d_.deadline(), 130);
  EXPECT_EQ(Tick(100), Keys{});
  EXPECT_EQ(Feed("A", 120), ext(kUp, Held::kCtrl));
}

TEST_F(KeyDecoderTimeout, EmptyFeedDoesNotPostponeEscape) {
  Feed("\x1b", 0);
  Feed("", 40);
  EXPECT_EQ(Tick(50), Keys{pc::code::kEscape});
}

// The host may read the next byte without calling tick() in between.
TEST_F(KeyDecoderTimeout, LetterArrivingLateAfterEscapeIsNotAlt) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("x", 50), (Keys{27, 'x'}));
}

TEST_F(KeyDecoderTimeout, LetterArrivingInTimeAfterEscapeIsAlt) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("x", 49), alt('x'));
}

TEST_F(KeyDecoderTimeout, BracketTypedLateAfterEscapeIsNoSequence) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("[A", 60), (Keys{27, '[', 'A'}));
}

TEST_F(KeyDecoderTimeout, CutOffSequenceDoesNotSwallowNextKey) {
  Feed("\x1b[1;5", 0);
  EXPECT_EQ(Tick(50), Keys{});
  EXPECT_EQ(Feed("A", 60), Keys{'A'});
}

TEST_F(KeyDecoderTimeout, UnterminatedOscDoesNotEatKeys) {
  Feed("\x1b]0;ti", 0);
  EXPECT_EQ(Feed("x", 60), Keys{'x'});
}

TEST_F(KeyDecoderTimeout, UnfinishedMouseReportDoesNotEatKeys) {
  Feed("\x1b[M ", 0);
  EXPECT_EQ(Feed("xy", 60), (Keys{'x', 'y'}));
}

TEST_F(KeyDecoderTimeout, Utf8CutByTimeoutLeavesNoStrayByte) {
  Feed("\xc3", 0);
  EXPECT_EQ(Tick(50), Keys{});
  EXPECT_EQ(Feed("\xb1", 60), Keys{});
  EXPECT_EQ(Feed("\xc3", 70), Keys{});
  EXPECT_EQ(Feed("\xb1", 80), Keys{0xA4});  // split, but inside the time-out
}

}  // namespace
