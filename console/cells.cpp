#include "console/cells.h"

#include <algorithm>
#include <string>

#include "console/notice.h"

namespace pc {

CellBox blinking_box(const Screen& s) {
  CellBox box{Screen::kMaxCols, Screen::kRows, -1, -1};
  for (int r = 0; r < Screen::kRows; ++r) {
    for (int c = 0; c < s.cols; ++c) {
      if (!blinks(s.ch[r][c], s.attr[r][c])) continue;
      box.left = std::min(box.left, c);
      box.right = std::max(box.right, c);
      box.top = std::min(box.top, r);
      box.bottom = std::max(box.bottom, r);
    }
  }
  return box.empty() ? CellBox{} : box;
}

bool window_fits(const Screen& s, int cols, int rows) {
  return cols >= s.cols && rows >= Screen::kRows;
}

void layout_window(const Screen& s, int cols, int rows, CellWindow& out) {
  out.cols = std::max(cols, 0);
  out.rows = std::max(rows, 0);
  out.cells.assign(static_cast<size_t>(out.cols) * out.rows, WindowCell{});
  out.cursor_col = out.cursor_row = 0;
  if (out.cells.empty()) return;

  if (window_fits(s, cols, rows)) {
    for (int r = 0; r < Screen::kRows; ++r)
      for (int c = 0; c < s.cols; ++c) out.cells[r * cols + c] = {s.ch[r][c], s.attr[r][c]};
    out.cursor_col = s.x - 1;
    out.cursor_row = s.y - 1;
    return;
  }

  const std::string text = notice_text(s.cols);
  const int length = static_cast<int>(text.size());
  const int fit = std::min(length, cols * rows);
  for (int i = 0; i < fit; ++i) out.cells[i].ch = static_cast<uint8_t>(text[i]);
  // After the text, as a terminal leaves it; on the last cell if it filled
  // the window.
  const int after = std::min(length, cols * rows - 1);
  out.cursor_col = after % cols;
  out.cursor_row = after / cols;
}

}  // namespace pc
