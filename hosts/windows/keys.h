// Turning the key events of a Windows console into PC keys.
//
// Pure, like the terminal's key decoder: it sees our own copy of an event's
// fields and the platform's numbers named here, never the Windows headers,
// so it builds and is tested everywhere. The Windows host checks at compile
// time that these numbers are the platform's.
#pragma once

#include <cstdint>
#include <vector>

#include "console/pc_keys.h"

namespace pc {

// The fields of a console key event (KEY_EVENT_RECORD) that decide its codes.
struct WinKeyEvent {
  bool down = true;     // pressed, not released
  uint16_t repeat = 1;  // times the key repeated while held
  uint16_t vk = 0;      // virtual-key code
  char16_t ch = 0;      // the UTF-16 character the layout made, 0 for none
  uint32_t state = 0;   // control key state: the bits below
};

namespace winkey {

// Control key state bits.
constexpr uint32_t kRightAlt = 0x0001;  // also half of AltGr, with kLeftCtrl
constexpr uint32_t kLeftAlt = 0x0002;
constexpr uint32_t kRightCtrl = 0x0004;
constexpr uint32_t kLeftCtrl = 0x0008;
constexpr uint32_t kShift = 0x0010;
constexpr uint32_t kNumLock = 0x0020;
constexpr uint32_t kScrollLock = 0x0040;
constexpr uint32_t kCapsLock = 0x0080;
constexpr uint32_t kEnhanced = 0x0100;  // the grey keys beside the keypad, keypad Enter and /

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
constexpr uint16_t kBack = 0x08;
constexpr uint16_t kTab = 0x09;
constexpr uint16_t kReturn = 0x0D;
constexpr uint16_t kShiftKey = 0x10;
constexpr uint16_t kControlKey = 0x11;
constexpr uint16_t kMenuKey = 0x12;  // Alt
constexpr uint16_t kCapital = 0x14;  // Caps Lock
constexpr uint16_t kEscape = 0x1B;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kPrior = 0x21;  // Page Up
constexpr uint16_t kNext = 0x22;   // Page Down
constexpr uint16_t kEnd = 0x23;
constexpr uint16_t kHome = 0x24;
constexpr uint16_t kLeft = 0x25;
constexpr uint16_t kUp = 0x26;
constexpr uint16_t kRight = 0x27;
constexpr uint16_t kDown = 0x28;
constexpr uint16_t kInsert = 0x2D;
constexpr uint16_t kDelete = 0x2E;
constexpr uint16_t kLeftWin = 0x5B;
constexpr uint16_t kRightWin = 0x5C;
constexpr uint16_t kNumpad0 = 0x60;
constexpr uint16_t kF1 = 0x70;  // F2 to F12 follow in order
constexpr uint16_t kF12 = 0x7B;
constexpr uint16_t kNumLockKey = 0x90;
constexpr uint16_t kScrollKey = 0x91;
constexpr uint16_t kLeftShift = 0xA0;
constexpr uint16_t kRightShift = 0xA1;
constexpr uint16_t kLeftControl = 0xA2;
constexpr uint16_t kRightControl = 0xA3;
constexpr uint16_t kLeftMenu = 0xA4;
constexpr uint16_t kRightMenu = 0xA5;
constexpr uint16_t kOem3 = 0xC0;  // the key right of L on a Spanish layout: ñ

}  // namespace winkey

// Appends the PC key of one event, as many times as it repeated. A released
// key, a modifier or lock key alone, a dead key and a character that code
// page 437 lacks give none.
void win_keys(const WinKeyEvent& event, std::vector<Key>& keys);

}  // namespace pc
