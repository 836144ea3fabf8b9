/*
 * Finds the model's blinking cells and judges window sizes by its current column count.
 */
#include "console/cells.h"

#include <algorithm>

namespace pc {

CellBox blinking_box(const Screen& s) {
  // Starts inside out, so the first blinking cell sets all four sides.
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
  // With no blinking cell, the out-of-range starting sides must not escape.
  return box.empty() ? CellBox{} : box;
}

bool window_fits(const Screen& s, int cols, int rows) {
  return cols >= s.cols && rows >= Screen::kRows;
}

}  // namespace pc
