// The screen model laid out on a window of cells, for hosts that draw cells
// themselves rather than send text: the Windows console, the browser page.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace pc {

// A blank shows only its background, so its foreground and blink never show.
constexpr bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

// Whether the cell looks different in the two blink phases: it blinks and
// shows a character.
constexpr bool blinks(uint8_t ch, uint8_t attr) {
  return (attr & 0x80) && !is_blank(ch);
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

// One cell of the window: a code page 437 character and its attribute, or
// kOwnColours where the window keeps its own colours (beyond the screen,
// and the notice).
struct WindowCell {
  static constexpr int kOwnColours = -1;
  uint8_t ch = ' ';
  int attr = kOwnColours;
  bool operator==(const WindowCell&) const = default;
};

// What the whole window shows.
struct CellWindow {
  int cols = 0, rows = 0;
  std::vector<WindowCell> cells;       // cols by rows, row by row
  int cursor_col = 0, cursor_row = 0;  // 0-based, inside the window
};

// The window of `cols` by `rows` cells: the screen at its top left and every
// other cell blank in the window's own colours. A window too small for the
// screen shows instead the notice, wrapped at the window's width, with the
// cursor after it as a terminal leaves it.
void layout_window(const Screen& screen, int cols, int rows, CellWindow& out);

}  // namespace pc
