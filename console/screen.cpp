#include "console/screen.h"

#include <cstring>

namespace pc {

Screen::Screen() {
  fill(kNormal);
}

void Screen::fill(uint8_t a) {
  std::memset(ch, ' ', sizeof ch);
  std::memset(attr, a, sizeof attr);
  x = y = 1;
}

void Screen::set_mode(int m) {
  mode = m;
  cols = m == 1 ? 40 : kMaxCols;
  fill(kNormal);
}

void Screen::clear() {
  fill(current);
}

bool Screen::move_to(int col, int row) {
  if (col < 1 || col > cols || row < 1 || row > kRows) return false;
  x = col;
  y = row;
  return true;
}

void Screen::scroll() {
  ++scrolls;
  std::memmove(ch[0], ch[1], sizeof ch[0] * (kRows - 1));
  std::memmove(attr[0], attr[1], sizeof attr[0] * (kRows - 1));
  std::memset(ch[kRows - 1], ' ', sizeof ch[0]);
  std::memset(attr[kRows - 1], current, sizeof attr[0]);
}

// The control bytes the console acts on when written, as the PC's BIOS
// teletype output does; every other byte shows its glyph.
namespace {
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13;
}  // namespace

void Screen::put(uint8_t byte) {
  switch (byte) {
    case kBell: ++bells; return;
    case kBackspace:
      if (x > 1) --x;
      return;
    case kCarriageReturn: x = 1; return;
    case kLineFeed:
      if (y < kRows)
        ++y;
      else
        scroll();
      return;
    default: break;
  }
  ch[y - 1][x - 1] = byte;
  attr[y - 1][x - 1] = current;
  if (++x <= cols) return;
  // Past the last column: the next row, and a scroll from the last row, at
  // once, so that writing the bottom-right cell scrolls the screen.
  x = 1;
  if (y < kRows)
    ++y;
  else
    scroll();
}

}  // namespace pc
