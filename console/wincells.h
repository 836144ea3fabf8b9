// The screen model as the cells of a Windows console window.
//
// Pure, so that it builds and is tested everywhere: the Windows host only
// copies these cells into the console's own cell type and writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace pc {

// One console cell: a UTF-16 character and the console's attribute word.
struct WinCell {
  char16_t ch;
  uint16_t attr;
  bool operator==(const WinCell&) const = default;
};

// The console has no blinking attribute, so blinking characters are hidden
// and shown again every this many milliseconds, near the PC's 1.9 Hz.
constexpr int64_t kBlinkToggleMs = 266;

// Whether blinking characters show at `now_ms` on a steady clock. The phase
// follows the clock alone, as the PC's follows its display, not the keys.
bool blink_shown(int64_t now_ms);
// When the phase next changes after `now_ms`.
int64_t next_blink_toggle(int64_t now_ms);

// The console cell of a PC cell. The colour bits are the same in both; bit
// 7, blink on the PC, would be a bright background on the console and is
// never passed on.
WinCell win_cell(uint8_t ch, uint8_t attr, bool blink_shown);

// Whether the cell looks different in the two phases: it blinks and shows a
// character (a blank shows only its background, which does not blink).
bool blinks(uint8_t ch, uint8_t attr);

// The model's cells, screen.cols by 25, row by row.
void model_cells(const Screen& screen, bool blink_shown, std::vector<WinCell>& out);

// A rectangle of cells, 0-based and inclusive; empty when right < left.
struct CellBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};

// The smallest rectangle around every cell that blinks: what a change of
// phase must write again.
CellBox blinking_box(const Screen& screen);

// Whether a window of this many columns and rows shows the whole screen.
bool window_fits(const Screen& screen, int cols, int rows);

// What the whole console window shows.
struct WinWindow {
  int cols = 0, rows = 0;
  std::vector<WinCell> cells;          // cols by rows, row by row
  int cursor_col = 0, cursor_row = 0;  // 0-based, inside the window
};

// The window of `cols` by `rows` cells: the screen at its top left and every
// other cell blank in `normal`, the console's own attribute. A window too
// small for the screen shows instead, in `normal`, a notice asking for the
// size the mode needs, wrapped at the window's width, the cursor after it.
void layout_window(const Screen& screen, int cols, int rows, uint16_t normal, bool blink_shown,
                   WinWindow& out);

}  // namespace pc
