/*
 * Converts the PC screen model to console cells, with blinking done by swapping characters for
 * spaces.
 */
#include "console/windows/render.h"

#include "console/cp437.h"

namespace pc {

WinCell win_cell(uint8_t ch, uint8_t attr, bool shown) {
  // In the hidden phase attribute 0xCA gives a space with 0x4A, so the background stays.
  const bool hidden = (attr & 0x80) && !shown;
  // Every character of the code page is in the Basic Multilingual Plane.
  return {hidden ? u' ' : static_cast<char16_t>(cp437_to_unicode(ch)),
          static_cast<uint16_t>(attr & 0x7F)};
}

void model_cells(const Screen& s, bool shown, std::vector<WinCell>& out) {
  // Rows are packed at s.cols: in 40 columns, row 1 starts at index 40.
  out.resize(static_cast<size_t>(s.cols) * Screen::kRows);
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      out[r * s.cols + c] = win_cell(s.ch[r][c], s.attr[r][c], shown);
}

void layout_window(const Screen& s, int cols, int rows, uint16_t normal, bool shown,
                   WinWindow& out) {
  CellWindow window;
  // The CellWindow argument selects another overload, so this does not recurse.
  layout_window(s, cols, rows, window);
  out.cols = window.cols;
  out.rows = window.rows;
  out.cursor_col = window.cursor_col;
  out.cursor_row = window.cursor_row;
  out.cells.resize(window.cells.size());
  for (size_t i = 0; i < window.cells.size(); ++i) {
    const WindowCell& c = window.cells[i];
    // Cells marked kOwnColours bypass win_cell, so they never blink and normal keeps its bits
    // above 0x7F.
    out.cells[i] = c.attr == WindowCell::kOwnColours
                       ? WinCell{static_cast<char16_t>(cp437_to_unicode(c.ch)), normal}
                       : win_cell(c.ch, static_cast<uint8_t>(c.attr), shown);
  }
}

}  // namespace pc
