// The screen model as the cells of a Windows console window.
//
// Pure, so that it builds and is tested everywhere: the Windows host only
// copies these cells into the console's own cell type and writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "console/blink.h"
#include "console/cells.h"
#include "console/screen.h"

namespace pc {

// One console cell: a UTF-16 character and the console's attribute word.
struct WinCell {
  char16_t ch;
  uint16_t attr;
  bool operator==(const WinCell&) const = default;
};

// The console cell of a PC cell. The colour bits are the same in both; bit
// 7, blink on the PC, would be a bright background on the console and is
// never passed on. The console has no blinking attribute either, so a
// blinking character is hidden in the off phase.
WinCell win_cell(uint8_t ch, uint8_t attr, bool blink_shown);

// The model's cells, screen.cols by 25, row by row.
void model_cells(const Screen& screen, bool blink_shown, std::vector<WinCell>& out);

// What the whole console window shows.
struct WinWindow {
  int cols = 0, rows = 0;
  std::vector<WinCell> cells;          // cols by rows, row by row
  int cursor_col = 0, cursor_row = 0;  // 0-based, inside the window
};

// The window of `cols` by `rows` cells: the screen at its top left and every
// other cell blank in `normal`, the console's own attribute. A window too
// small for the screen shows instead the notice in `normal`, wrapped at the
// window's width, with the cursor after it as a terminal leaves it.
void layout_window(const Screen& screen, int cols, int rows, uint16_t normal, bool blink_shown,
                   WinWindow& out);

}  // namespace pc
