// When blinking characters and the cursor show. The PC blinks from its
// display's frame counter, so every blinking cell changes at once and the
// phase follows the clock alone, never the keys: blinking characters every
// 16 frames, the cursor every 8, at the 70 frames a second of the VGA text
// modes. A host that blinks the cells itself takes its timing from here.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr int kFramesPerSecond = 70;
inline constexpr int kBlinkFrames = 16;
inline constexpr int kCursorFrames = 8;

// The blink phase under way at `now_ms` on a steady clock, counted in the
// display's frames as the page counts them: a phase is 16/70 of a second
// exactly, never a rounded number of milliseconds.
constexpr int64_t blink_phase(int64_t now_ms) {
  return now_ms * kFramesPerSecond / (1000 * kBlinkFrames);
}
// Whether blinking characters show at `now_ms`.
constexpr bool blink_shown(int64_t now_ms) {
  return blink_phase(now_ms) % 2 == 0;
}
// The first whole millisecond of the phase after the one at `now_ms`.
constexpr int64_t next_blink_toggle(int64_t now_ms) {
  return ((blink_phase(now_ms) + 1) * 1000 * kBlinkFrames + kFramesPerSecond - 1) /
         kFramesPerSecond;
}

}  // namespace pc
