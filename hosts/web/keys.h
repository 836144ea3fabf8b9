// The page's key events (keys.js) as PC keys. A key event is one number:
// its kind in bits 24 and up, the rest its payload. The PC codes are worked
// out here, from the table every host shares, so the page holds none of
// them; the page learns this encoding from the program's facts (facts.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "console/pc_keys.h"

namespace pc {

enum class WebKey {
  kText = 1,     // a Unicode code point, typed
  kNamed = 2,    // a NamedKey, with the modifier bits below
  kControl = 3,  // a control code (Enter, Backspace, Tab, Escape), or Ctrl's (upper-case) letter
  kAlt = 4,      // Alt with the (upper-case) letter or digit of that key's place
};
inline constexpr int kWebKindShift = 24;
inline constexpr int kWebPayload = 0xFFFFFF;
// A kind as it stands in an event, with no payload.
constexpr int web_kind(WebKey kind) {
  return static_cast<int>(kind) << kWebKindShift;
}
// The modifiers held with a kNamed key, above its NamedKey.
inline constexpr int kWebNamedKey = 0xFF;
inline constexpr int kWebShift = 0x100, kWebCtrl = 0x200, kWebAltHeld = 0x400;

// The browser's name of each key of NamedKey, in that enum's order: the
// page finds a kNamed event's payload here.
inline constexpr const char* kBrowserNames[] = {
    "F1",   "F2",  "F3",     "F4",       "F5",      "F6",        "F7",        "F8",
    "F9",   "F10", "F11",    "F12",      "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
    "Home", "End", "PageUp", "PageDown", "Insert",  "Delete",    "ShiftTab",
};
static_assert(std::size(kBrowserNames) == static_cast<size_t>(NamedKey::kShiftTab) + 1);

// What the page's tests are told a key event is: -1 for no key, a typed
// key's code, or this plus an extended key's second code.
inline constexpr int kWebExtendedBase = 256;

// The PC key of a key event, if it has one (a character the code page lacks
// has none).
std::optional<Key> key_of(int event);

}  // namespace pc
