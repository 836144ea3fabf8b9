#include "hosts/windows/keys.h"

#include <optional>

#include "console/pc_keys.h"

namespace pc {

namespace {

using namespace winkey;

bool is_modifier_or_lock(uint16_t vk) {
  switch (vk) {
    case kShiftKey:
    case kControlKey:
    case kMenuKey:
    case kLeftShift:
    case kRightShift:
    case kLeftControl:
    case kRightControl:
    case kLeftMenu:
    case kRightMenu:
    case kCapital:
    case kNumLockKey:
    case kScrollKey:
    case kLeftWin:
    case kRightWin: return true;
    default: return false;
  }
}

// The key's place in the PC's table of extended keys. With Num Lock off the
// keypad gives these same virtual keys, as it gave the PC the same codes.
std::optional<NamedKey> named_key(uint16_t vk, bool shift) {
  if (vk >= kF1 && vk <= kF12) return static_cast<NamedKey>(vk - kF1);
  switch (vk) {
    case kUp: return NamedKey::kUp;
    case kDown: return NamedKey::kDown;
    case kLeft: return NamedKey::kLeft;
    case kRight: return NamedKey::kRight;
    case kHome: return NamedKey::kHome;
    case kEnd: return NamedKey::kEnd;
    case kPrior: return NamedKey::kPgUp;
    case kNext: return NamedKey::kPgDn;
    case kInsert: return NamedKey::kInsert;
    case kDelete: return NamedKey::kDelete;
    case kTab:
      if (shift) return NamedKey::kShiftTab;
      return std::nullopt;  // plain Tab is its character, code::kTab
    default: return std::nullopt;
  }
}

// The PC key of one press of the event's key, if it has one.
std::optional<Key> key_of(const WinKeyEvent& e) {
  const bool shift = e.state & kShift;
  const bool ctrl = e.state & (kLeftCtrl | kRightCtrl);
  const bool alt = e.state & (kLeftAlt | kRightAlt);
  // Some consoles give Escape no character.
  if (e.vk == kEscape) return code::kEscape;
  if (std::optional<NamedKey> key = named_key(e.vk, shift))
    return modified_key(*key, shift, ctrl, alt);
  // Alt with a letter or digit, which the console gives with its character;
  // Ctrl with Alt that makes a character is AltGr, and the character is
  // what was typed.
  if (alt && (!ctrl || e.ch == 0)) {
    if (const std::optional<Key> key = alt_key(e.vk)) return key;
  }
  // Ctrl+Backspace makes 127; it erases all the same, as on a terminal.
  if (e.vk == kBack) return code::kBackspace;
  if (e.ch != 0) return typed_key(e.ch);
  return std::nullopt;
}

}  // namespace

void win_keys(const WinKeyEvent& e, std::vector<Key>& keys) {
  if (!e.down || is_modifier_or_lock(e.vk)) return;
  const std::optional<Key> key = key_of(e);
  if (!key) return;
  const int times = e.repeat > 0 ? e.repeat : 1;
  keys.insert(keys.end(), static_cast<size_t>(times), *key);
}

}  // namespace pc
