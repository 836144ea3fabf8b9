// The PC's key codes, shared by every host: the extended keys that arrive as
// 0 and a second code, the Alt scan codes, and which typed characters stand
// for themselves.
#pragma once

#include <cstdint>

namespace pc {

// The keys that the PC reports as 0 and a second code.
enum class NamedKey {
  // clang-format off
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kInsert, kDelete, kShiftTab
  // clang-format on
};

// The second code of `key` with these modifiers held: Ctrl's column before
// Alt's before Shift's, as the PC has no code for their combinations.
uint8_t extended_code(NamedKey key, bool shift, bool ctrl, bool alt);

// The PC scan code that Alt with a letter (either case) or digit gives as
// its second code, or -1.
int alt_scan_code(uint8_t byte);

// The key code of a typed character: ASCII stands for itself, and above
// ASCII only the code page's upper half does; -1 for anything else. The
// glyphs the code page shows for control bytes (a ♪ is 13) would otherwise
// act as Enter, Backspace or Escape.
int typed_byte(char32_t ch);

}  // namespace pc
