/*
 * Turns the PC screen model into console cells and finds the area that a change of blink phase
 * alters. The bare model and the whole-window layout convert each model cell the same way, so a
 * blinking character hides alike in both. The phase is worked out from a time the caller gives,
 * and nothing is kept between calls.
 */
#include "console/wincells.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"

namespace pc {

namespace {

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

}  // namespace

bool blink_shown(int64_t now_ms) {
  return (now_ms / kBlinkToggleMs) % 2 == 0;
}

// Strictly later than `now_ms`, even on a boundary: 265 gives 266, but 266 gives 532.
int64_t next_blink_toggle(int64_t now_ms) {
  return (now_ms / kBlinkToggleMs + 1) * kBlinkToggleMs;
}

WinCell win_cell(uint8_t ch, uint8_t attr, bool shown) {
  const bool hidden = (attr & 0x80) && !shown;
  // Every character of the code page is in the Basic Multilingual Plane.
  return {hidden ? u' ' : static_cast<char16_t>(cp437_to_unicode(ch)),
          static_cast<uint16_t>(attr & 0x7F)};
}

bool blinks(uint8_t ch, uint8_t attr) {
  return (attr & 0x80) && !is_blank(ch);
}

void model_cells(const Screen& s, bool shown, std::vector<WinCell>& out) {
  out.resize(static_cast<size_t>(s.cols) * Screen::kRows);
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      out[r * s.cols + c] = win_cell(s.ch[r][c], s.attr[r][c], shown);
}

CellBox blinking_box(const Screen& s) {
  // Starts inside out, so the first blinking cell sets all four edges; with none, right stays -1
  // and the box counts as empty.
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

void layout_window(const Screen& s, int cols, int rows, uint16_t normal, bool shown,
                   WinWindow& out) {
  out.cols = std::max(cols, 0);
  out.rows = std::max(rows, 0);
  out.cells.assign(static_cast<size_t>(out.cols) * out.rows, WinCell{u' ', normal});
  out.cursor_col = out.cursor_row = 0;
  // Past here `cols` and `rows` are positive, which the division by `cols` at the end needs.
  if (out.cells.empty()) return;

  if (window_fits(s, cols, rows)) {
    // Rows are `cols` apart, not `s.cols`, so cells right of the screen keep their blank.
    for (int r = 0; r < Screen::kRows; ++r)
      for (int c = 0; c < s.cols; ++c)
        out.cells[r * cols + c] = win_cell(s.ch[r][c], s.attr[r][c], shown);
    out.cursor_col = s.x - 1;
    out.cursor_row = s.y - 1;
    return;
  }

  std::u16string text = u"Ventana peque\u00f1a: ampl\u00edela a ";
  for (char digit : std::to_string(s.cols)) text += static_cast<char16_t>(digit);
  text += u" x 25";
  const int fit = std::min(static_cast<int>(text.size()), cols * rows);
  for (int i = 0; i < fit; ++i) out.cells[i].ch = text[i];
  // After the text, as a terminal leaves it; on the last cell if it filled
  // the window.
  const int after = std::min(static_cast<int>(text.size()), cols * rows - 1);
  // For 80 columns the text has 35 characters: a 20 by 10 window puts the cursor at column 15, row
  // 1.
  out.cursor_col = after % cols;
  out.cursor_row = after / cols;
}

}  // namespace pc
