#include "hosts/windows/render.h"

#include <algorithm>
#include <string>

#include "console/attribute.h"
#include "console/cp437.h"
#include "console/notice.h"

namespace pc {

namespace {

// The model's cells into a block `stride` cells wide, from its top left.
void put_model(const Screen& s, bool shown, int stride, WinCell* out) {
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      out[r * stride + c] = win_cell(s.ch[r][c], s.attr[r][c], shown);
}

void put_notice(const Screen& s, uint16_t normal, WinWindow& out) {
  const std::string text = notice_text(s.cols);
  const int length = static_cast<int>(text.size());
  const int room = out.cols * out.rows;
  const int fit = std::min(length, room);
  for (int i = 0; i < fit; ++i)
    out.cells[i] = {static_cast<char16_t>(cp437_to_unicode(static_cast<uint8_t>(text[i]))), normal};
  // After the text, as a terminal leaves it; on the last cell if it filled
  // the window.
  const int after = std::min(length, room - 1);
  out.cursor_col = after % out.cols;
  out.cursor_row = after / out.cols;
}

}  // namespace

WinCell win_cell(uint8_t ch, uint8_t attr, bool shown) {
  const bool hidden = attribute::blinking(attr) && !shown;
  // Every character of the code page is in the Basic Multilingual Plane.
  return {hidden ? u' ' : static_cast<char16_t>(cp437_to_unicode(ch)),
          static_cast<uint16_t>(attr & ~attribute::kBlink & 0xFF)};
}

void model_cells(const Screen& s, bool shown, std::vector<WinCell>& out) {
  out.resize(static_cast<size_t>(s.cols) * Screen::kRows);
  put_model(s, shown, s.cols, out.data());
}

void layout_window(const Screen& s, int cols, int rows, uint16_t normal, bool shown,
                   WinWindow& out) {
  out.cols = std::max(cols, 0);
  out.rows = std::max(rows, 0);
  out.cells.assign(static_cast<size_t>(out.cols) * out.rows, WinCell{u' ', normal});
  out.cursor_col = out.cursor_row = 0;
  if (out.cells.empty()) return;
  if (!window_fits(s, cols, rows)) {
    put_notice(s, normal, out);
    return;
  }
  put_model(s, shown, cols, out.cells.data());
  out.cursor_col = s.x - 1;
  out.cursor_row = s.y - 1;
}

}  // namespace pc
