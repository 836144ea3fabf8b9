/*
 * Turns key names, modifiers and typed characters into PC key codes. Named keys pick a column from
 * a table; Alt with a letter or digit gets its scan code by position on the keyboard. Typed
 * characters go through the code page, and those without a code yield no key.
 */
#include "console/pc_keys.h"

#include <iterator>

#include "console/cp437.h"

namespace pc {

namespace {

// An extended key's second code in each column its modifiers can pick.
struct Columns {
  uint8_t plain, shift, ctrl, alt;
};

// The PC BIOS second codes, in the order of NamedKey.
using namespace code;
constexpr Columns kColumns[] = {
    {kF1, 84, 94, 104},
    {kF2, 85, 95, 105},
    {kF3, 86, 96, 106},
    {kF4, 87, 97, 107},
    {kF5, 88, 98, 108},
    {kF6, 89, 99, 109},
    {kF7, 90, 100, 110},
    {kF8, 91, 101, 111},
    {kF9, 92, 102, 112},
    {kF10, 93, 103, 113},
    {kF11, 135, 137, 139},
    {kF12, 136, 138, 140},
    {kUp, kUp, 141, 152},
    {kDown, kDown, 145, 160},
    {kLeft, kLeft, 115, 155},
    {kRight, kRight, 116, 157},
    {kHome, kHome, 119, 151},
    {kEnd, kEnd, 117, 159},
    {kPgUp, kPgUp, 132, 153},
    {kPgDn, kPgDn, 118, 161},
    {kInsert, kInsert, 146, 162},
    {kDelete, kDelete, 147, 163},
    {kShiftTab, kShiftTab, kShiftTab, kShiftTab},
};
// Catches a missing or extra row, but not two rows swapped. It relies on kShiftTab staying the
// last NamedKey.
static_assert(std::size(kColumns) == static_cast<size_t>(NamedKey::kShiftTab) + 1);

}  // namespace

uint8_t extended_code(NamedKey key, bool shift, bool ctrl, bool alt) {
  const Columns& k = kColumns[static_cast<size_t>(key)];
  // Ctrl+Alt+F1 therefore gives 94, the Ctrl code.
  return ctrl ? k.ctrl : alt ? k.alt : shift ? k.shift : k.plain;
}

// Letter scan codes run along the keyboard rows from Q, A and Z.
int alt_scan_code(uint8_t b) {
  if (b >= '1' && b <= '9') return 120 + (b - '1');
  if (b == '0') return 129;
  if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
  static constexpr struct {
    const char* letters;
    int first;
  } kRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  // D is third in its row, so it gives 30 + 2 = 32.
  for (const auto& row : kRows)
    for (int i = 0; row.letters[i]; ++i)
      if (row.letters[i] == b) return row.first + i;
  return -1;
}

std::optional<Key> alt_key(char32_t ch) {
  // The range test comes before the narrowing: U+0141 cut to a byte would be 0x41 and pass for
  // Alt+A.
  const int scan = ch < 0x80 ? alt_scan_code(static_cast<uint8_t>(ch)) : -1;
  if (scan < 0) return std::nullopt;
  return Key::extended_key(static_cast<uint8_t>(scan));
}

int typed_byte(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  const int b = cp437_from_unicode(ch);
  // A typed ⌂ is found at 127, below the upper half, so it gives -1.
  return b >= 0x80 ? b : -1;
}

std::optional<Key> typed_key(char32_t ch) {
  const int b = typed_byte(ch);
  if (b < 0) return std::nullopt;
  // This must precede the plain return, since a typed key may never carry code 0.
  if (b == code::kExtended) return Key::extended_key(code::kCtrlAt);
  return static_cast<uint8_t>(b);
}

}  // namespace pc
