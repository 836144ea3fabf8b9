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

// One phase, on or off, in whole milliseconds (about 229 and 114).
inline constexpr int64_t kBlinkPhaseMs =
    (1000 * kBlinkFrames + kFramesPerSecond / 2) / kFramesPerSecond;
inline constexpr int64_t kCursorPhaseMs =
    (1000 * kCursorFrames + kFramesPerSecond / 2) / kFramesPerSecond;

// Whether blinking characters show at `now_ms` on a steady clock.
constexpr bool blink_shown(int64_t now_ms) {
  return (now_ms / kBlinkPhaseMs) % 2 == 0;
}
// When their phase next changes after `now_ms`.
constexpr int64_t next_blink_toggle(int64_t now_ms) {
  return (now_ms / kBlinkPhaseMs + 1) * kBlinkPhaseMs;
}

// The same for the cursor.
constexpr bool cursor_shown(int64_t now_ms) {
  return (now_ms / kCursorPhaseMs) % 2 == 0;
}
constexpr int64_t next_cursor_toggle(int64_t now_ms) {
  return (now_ms / kCursorPhaseMs + 1) * kCursorPhaseMs;
}

}  // namespace pc
