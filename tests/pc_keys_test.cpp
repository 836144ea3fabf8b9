// The PC's key codes, checked once against the BIOS's tables: every host's
// decoder turns its own forms into these keys, and its tests name the keys
// (testkit/key_codes.h) rather than write the numbers again.
#include "console/pc_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>

namespace {

using pc::NamedKey;

TEST(PcKeys, ExtendedKeysInEachModifierColumn) {
  const struct {
    const char* name;
    NamedKey key;
    // The function keys F1 to F10 have a run of ten codes in each column, so F3 is 61, 86, 96 and
    // 106, while F11 and F12 lie apart from them. The cursor and editing keys repeat their plain
    // code under Shift. Shift+Tab is a key of its own here, with 15 whatever modifiers come with
    // it.
    uint8_t plain, shift, ctrl, alt;
  } cases[] = {
      {"F1", NamedKey::kF1, 59, 84, 94, 104},
      {"F2", NamedKey::kF2, 60, 85, 95, 105},
      {"F3", NamedKey::kF3, 61, 86, 96, 106},
      {"F4", NamedKey::kF4, 62, 87, 97, 107},
      {"F5", NamedKey::kF5, 63, 88, 98, 108},
      {"F6", NamedKey::kF6, 64, 89, 99, 109},
      {"F7", NamedKey::kF7, 65, 90, 100, 110},
      {"F8", NamedKey::kF8, 66, 91, 101, 111},
      {"F9", NamedKey::kF9, 67, 92, 102, 112},
      {"F10", NamedKey::kF10, 68, 93, 103, 113},
      {"F11", NamedKey::kF11, 133, 135, 137, 139},
      {"F12", NamedKey::kF12, 134, 136, 138, 140},
      {"Up", NamedKey::kUp, 72, 72, 141, 152},
      {"Down", NamedKey::kDown, 80, 80, 145, 160},
      {"Left", NamedKey::kLeft, 75, 75, 115, 155},
      {"Right", NamedKey::kRight, 77, 77, 116, 157},
      {"Home", NamedKey::kHome, 71, 71, 119, 151},
      {"End", NamedKey::kEnd, 79, 79, 117, 159},
      {"PgUp", NamedKey::kPgUp, 73, 73, 132, 153},
      {"PgDn", NamedKey::kPgDn, 81, 81, 118, 161},
      {"Insert", NamedKey::kInsert, 82, 82, 146, 162},
      {"Delete", NamedKey::kDelete, 83, 83, 147, 163},
      {"Shift+Tab", NamedKey::kShiftTab, 15, 15, 15, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pc::extended_code(c.key, false, false, false), c.plain);
    EXPECT_EQ(pc::extended_code(c.key, true, false, false), c.shift);
    EXPECT_EQ(pc::extended_code(c.key, false, true, false), c.ctrl);
    EXPECT_EQ(pc::extended_code(c.key, false, false, true), c.alt);
    // The PC has no column for two modifiers: Ctrl wins, then Alt.
    EXPECT_EQ(pc::extended_code(c.key, true, true, false), c.ctrl);
    // For F1, Ctrl with Alt gives 94 and not 104, and adding Shift still gives 94; Shift with Alt
    // gives 104 and not 84.
    EXPECT_EQ(pc::extended_code(c.key, false, true, true), c.ctrl);
    EXPECT_EQ(pc::extended_code(c.key, true, true, true), c.ctrl);
    EXPECT_EQ(pc::extended_code(c.key, true, false, true), c.alt);
  }
}

TEST(PcKeys, AltScanCodesAlongTheKeyboardRows) {
  const struct {
    char key;
    // Wider than a byte and signed, because the function answers -1 for a character without an Alt
    // code. The letters count up along each row, q to p from 16, a to l from 30 and z to m from
    // 44; the digits run from 120 with 0 after 9.
    int scan;
  } cases[] = {
      {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},
      {'u', 22},  {'i', 23},  {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},
      {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},  {'j', 36},  {'k', 37},
      {'l', 38},  {'z', 44},  {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},
      {'n', 49},  {'m', 50},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123},
      {'5', 124}, {'6', 125}, {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::alt_scan_code(static_cast<uint8_t>(c.key)), c.scan) << c.key;
    // A capital must give the same code as its small letter. toupper leaves a digit as it is, so
    // the digits are simply checked twice.
    EXPECT_EQ(pc::alt_scan_code(static_cast<uint8_t>(toupper(c.key))), c.scan) << c.key;
  }
  // In ASCII '@' comes just before 'A' and '[' just after 'Z', so a letter range one too wide at
  // either end is caught here.
  for (char other : {' ', '-', '\r', '\x1b', '@', '['})
    EXPECT_EQ(pc::alt_scan_code(static_cast<uint8_t>(other)), -1) << int(other);
  EXPECT_EQ(pc::alt_scan_code(0xA4), -1);  // ñ
}

// What every host makes of a typed character, alone and with Alt.
TEST(PcKeys, TypedCharactersAloneAndWithAlt) {
  using Key = std::optional<pc::Key>;
  const Key none;
  const struct {
    const char* what;
    // A Unicode code point, unlike the code page byte that alt_scan_code is given above: U+00F1
    // has to become 0xA4 on its way to a key.
    char32_t ch;
    // What the character gives alone and with Alt. The two are independent: '-' can be typed but
    // has no Alt code, and NUL gives an extended key only when typed alone.
    Key typed, alt;
  } cases[] = {
      {"a letter", U'a', pc::Key('a'), pc::Key::extended_key(30)},
      {"a capital", U'M', pc::Key('M'), pc::Key::extended_key(50)},
      {"a digit", U'5', pc::Key('5'), pc::Key::extended_key(124)},
      {"NUL, which the PC reads as Ctrl+@", U'\0', pc::Key::extended_key(pc::code::kCtrlAt), none},
      {"Enter's code", U'\r', pc::Key(pc::code::kEnter), none},
      {"a sign", U'-', pc::Key('-'), none},
      {"the code page's upper half", U'\u00F1', pc::Key(0xA4), none},  // ñ
      {"a control byte's glyph", U'\u266A', none, none},               // ♪, 13 on the screen
      // Its low byte is 'a': nothing above ASCII has an Alt code.
      {"a letter the code page lacks", U'\u0161', none, none},  // š
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Optionals are compared whole: two empty ones are equal, and an empty one never equals a key,
    // so a character that should give nothing cannot pass with some default key.
    EXPECT_EQ(pc::typed_key(c.ch), c.typed);
    EXPECT_EQ(pc::alt_key(c.ch), c.alt);
  }
}

}  // namespace
