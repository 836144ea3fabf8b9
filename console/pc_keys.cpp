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
constexpr Columns kColumns[] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},   // F1-F4
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},  // F5-F8
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {72, 72, 141, 152}, {80, 80, 145, 160}, {75, 75, 115, 155},   {77, 77, 116, 157},  // arrows
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163}, {15, 15, 15, 15},  // Insert, Delete, Shift+Tab
};
static_assert(std::size(kColumns) == static_cast<size_t>(NamedKey::kShiftTab) + 1);

}  // namespace

uint8_t extended_code(NamedKey key, bool shift, bool ctrl, bool alt) {
  const Columns& k = kColumns[static_cast<size_t>(key)];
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
  for (const auto& row : kRows)
    for (int i = 0; row.letters[i]; ++i)
      if (row.letters[i] == b) return row.first + i;
  return -1;
}

int typed_byte(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  const int b = cp437_from_unicode(ch);
  return b >= 0x80 ? b : -1;
}

}  // namespace pc
