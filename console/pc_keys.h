// The PC's key codes, shared by every host: the codes the program names, the
// extended keys that arrive as 0 and a second code, the Alt scan codes, which
// typed characters stand for themselves, and the whole key a host hands over.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// The PC key codes that the program and its hosts name.
namespace code {

// The first of an extended key's two codes: the second says which key it is.
inline constexpr uint8_t kExtended = 0;

// Typed keys, which the PC reads as one code.
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;

// The second codes of the extended keys with no modifier held (the other
// columns are in pc_keys.cpp), and of Ctrl+@, which the PC reads as 0 and 3.
inline constexpr uint8_t kCtrlAt = 3;
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                         kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kInsert = 82, kDelete = 83;

}  // namespace code

// One whole key, as a host hands it over: a typed key's code, or an extended
// key's second code. The PC reads an extended key as code::kExtended and then
// its second code; only getch() splits it so, which is why no host can hand
// over half of one. A typed key's code is never code::kExtended: the PC reads
// the key that would make it, Ctrl+@, as the extended key code::kCtrlAt.
struct Key {
  // A typed key is its code.
  constexpr Key(uint8_t typed) : code(typed) {}
  static constexpr Key extended_key(uint8_t second_code) {
    Key k(second_code);
    k.extended = true;
    return k;
  }

  uint8_t code;           // the typed key's code, or the extended key's second code
  bool extended = false;  // the PC reads it as code::kExtended, then `code`

  friend constexpr bool operator==(const Key&, const Key&) = default;
};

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

// `key` with these modifiers held, as a whole key.
inline Key modified_key(NamedKey key, bool shift, bool ctrl, bool alt) {
  return Key::extended_key(extended_code(key, shift, ctrl, alt));
}

// The PC scan code that Alt with a letter (either case) or digit gives as
// its second code, or -1.
int alt_scan_code(uint8_t byte);

// The key of Alt with a typed character: the extended key of its scan code,
// for a letter or digit; none for anything else, which the PC has no Alt
// code for.
std::optional<Key> alt_key(char32_t ch);

// The key code of a typed character: ASCII stands for itself, and above
// ASCII only the code page's upper half does; -1 for anything else. The
// glyphs the code page shows for control bytes (a ♪ is 13) would otherwise
// act as Enter, Backspace or Escape.
int typed_byte(char32_t ch);

// The key of a typed character: its code, as typed_byte() gives it, or none
// for one the code page lacks. A typed NUL is Ctrl+@, as the PC reads that
// key.
std::optional<Key> typed_key(char32_t ch);

}  // namespace pc
