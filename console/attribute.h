// The text attribute's byte as the PC's colour text modes lay it out: bits
// 0 to 3 the foreground (0 to 15), bits 4 to 6 the background (0 to 7),
// bit 7 blinking. Everything that makes or reads an attribute goes through
// here, and the page learns the same layout from the program's facts.
#pragma once

#include <cstdint>

namespace pc::attribute {

inline constexpr uint8_t kForeground = 0x0F;  // its bits
inline constexpr int kBackgroundShift = 4;
inline constexpr uint8_t kBackground = 0x07;  // its bits, once shifted down
inline constexpr uint8_t kBlink = 0x80;

constexpr int foreground(uint8_t attr) {
  return attr & kForeground;
}
constexpr int background(uint8_t attr) {
  return (attr >> kBackgroundShift) & kBackground;
}
constexpr bool blinking(uint8_t attr) {
  return (attr & kBlink) != 0;
}

// `textcolor`: its number sets the foreground and the blink (128 and up
// blinks), and leaves the background.
constexpr uint8_t with_colour(uint8_t attr, int colour) {
  const int kept = attr & (kBackground << kBackgroundShift);
  return static_cast<uint8_t>(kept | (colour & (kForeground | kBlink)));
}
// `textbackground`: the background has three bits, so 14 shows as 6, brown.
constexpr uint8_t with_background(uint8_t attr, int colour) {
  const int bg = ((colour % 8) + 8) % 8;
  const int kept = attr & ~(kBackground << kBackgroundShift) & 0xFF;
  return static_cast<uint8_t>(kept | (bg << kBackgroundShift));
}

}  // namespace pc::attribute
