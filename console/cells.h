// What the hosts need to know of the model's cells: which show only their
// background, which blink, and whether a window holds them all.
#pragma once

#include <cstdint>

#include "console/attribute.h"
#include "console/screen.h"

namespace pc {

// A blank shows only its background, so its foreground and blink never show.
constexpr bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

// Whether the cell looks different in the two blink phases: it blinks and
// shows a character.
constexpr bool blinks(uint8_t ch, uint8_t attr) {
  return attribute::blinking(attr) && !is_blank(ch);
}

// A rectangle of cells, 0-based and inclusive; empty when right < left.
struct CellBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};

// The smallest rectangle around every cell that blinks: what a change of
// phase must draw again.
CellBox blinking_box(const Screen& screen);

// Whether a window of this many columns and rows shows the whole screen.
bool window_fits(const Screen& screen, int cols, int rows);

}  // namespace pc
