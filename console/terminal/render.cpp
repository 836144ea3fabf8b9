#include "console/terminal/render.h"

#include <array>
#include <string_view>

#include "console/cells.h"
#include "console/cp437.h"
#include "console/notice.h"
#include "console/palette.h"

namespace pc {

namespace {

// ANSI colour number of each PC colour 0-7; 8-15 are the same, bright.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The 24-bit SGR parameters of each PC colour, "r;g;b", made from the
// palette when the program is compiled.
struct RgbText {
  char text[12] = {};
};

constexpr RgbText rgb_text(uint32_t rgb) {
  RgbText t;
  int n = 0;
  const int parts[3] = {red_of(rgb), green_of(rgb), blue_of(rgb)};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) t.text[n++] = ';';
    const int v = parts[i];
    if (v >= 100) t.text[n++] = static_cast<char>('0' + v / 100);
    if (v >= 10) t.text[n++] = static_cast<char>('0' + v / 10 % 10);
    t.text[n++] = static_cast<char>('0' + v % 10);
  }
  return t;
}

constexpr auto kRgbOf = [] {
  std::array<RgbText, 16> table{};
  for (int i = 0; i < 16; ++i) table[i] = rgb_text(kPalette[i]);
  return table;
}();
static_assert(std::string_view(kRgbOf[6].text) == "170;85;0");

constexpr int kBrown = 6;

// What a cell looks like: a blank shows only its background, so two blanks
// with the same background look the same whatever their foreground or blink.
int key(uint8_t ch, uint8_t attr) {
  if (is_blank(ch)) return 0x10000 | ((attr >> 4) & 7);
  return (attr << 8) | ch;
}

void number(std::string& out, int n) {
  out += std::to_string(n);
}

}  // namespace

void Renderer::resize(int cols, int rows) {
  term_cols_ = cols > 0 ? cols : 0;
  term_rows_ = rows > 0 ? rows : 0;
  repaint();
}

bool Renderer::fits(const Screen& s) const {
  if (term_cols_ == 0 || term_rows_ == 0) return true;
  return term_cols_ >= s.cols && term_rows_ >= Screen::kRows;
}

void Renderer::frame(const Screen& s, int bells, std::string& out) {
  if (!fits(s)) {
    notice(s, out);
  } else {
    if (full_ || noticed_ || s.cols != cols_) full_repaint(s, out);
    int order[Screen::kRows * Screen::kMaxCols], sorted[Screen::kRows * Screen::kMaxCols];
    const int n = changed(s, order);
    // Cells in reading order change colour wherever the colours alternate,
    // as along a frame's sides; cells taken colour by colour pay in cursor
    // moves instead. Where there is a choice, both are worked out and the
    // shorter is sent.
    if (sort_by_colour(s, order, n, sorted)) {
      Renderer by_colour = *this;
      std::string in_order, grouped;
      in_order.reserve(8 * n);
      grouped.reserve(8 * n);
      cells(s, order, n, in_order);
      move(s.x, s.y, in_order);
      by_colour.cells(s, sorted, n, grouped);
      by_colour.move(s.x, s.y, grouped);
      if (grouped.size() < in_order.size()) {
        *this = by_colour;
        out += grouped;
      } else {
        out += in_order;
      }
    } else {
      cells(s, order, n, out);
      move(s.x, s.y, out);
    }
  }
  if (bells > 0) out += '\a';
}

void Renderer::notice(const Screen& s, std::string& out) {
  // Drawn again only where the terminal's contents may have changed (a new
  // size, a repaint) or the mode did, since the notice names the width it
  // needs; the screen comes back whole once it fits again.
  if (noticed_ && !full_ && cols_ == s.cols) return;
  full_ = false;
  noticed_ = true;
  cols_ = s.cols;
  out += kEnding;
  cursor_visible_ = true;
  for (char b : notice_text(s.cols)) append_cp437_utf8(out, static_cast<uint8_t>(b));
  fg_ = bg_ = kUnknown;
  blink_ = 0;
  cur_col_ = cur_row_ = kUnknown;
}

void Renderer::full_repaint(const Screen& s, std::string& out) {
  full_ = false;
  noticed_ = false;
  cols_ = s.cols;
  if (!cursor_visible_) out += "\x1b[?25h";
  cursor_visible_ = true;
  fg_ = bg_ = kUnknown;
  blink_ = 0;

  if (!caps_.bce) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    for (auto& row : shown_)
      for (int& cell : row) cell = kUnknown;
    cur_col_ = cur_row_ = 1;
    return;
  }

  // Most of a screen is one background: erase it in that colour, so only
  // the rest needs cells of its own.
  int count[8] = {};
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      if (is_blank(s.ch[r][c])) ++count[(s.attr[r][c] >> 4) & 7];
  int fill = 0;
  for (int bg = 1; bg < 8; ++bg)
    if (count[bg] > count[fill]) fill = bg;

  // Attributes reset and the main background set in one sequence.
  out += "\x1b[0;";
  colour(fill, true, out);
  out += "m\x1b[H\x1b[2J";
  bg_ = fill;
  cur_col_ = cur_row_ = 1;
  // On a larger terminal the cells beyond the screen go back to the
  // terminal's own colours: the rows below in one erase, the columns to the
  // right one line at a time, going straight down.
  const bool wider = term_cols_ > s.cols, taller = term_rows_ > Screen::kRows;
  if (wider || taller) {
    out += "\x1b[0m";
    fg_ = bg_ = kUnknown;
    blink_ = 0;
  }
  if (taller) {
    move(1, Screen::kRows + 1, out);
    out += "\x1b[J";
  }
  if (wider) {
    move(s.cols + 1, 1, out);
    for (int r = 1; r <= Screen::kRows; ++r) {
      out += "\x1b[K";
      if (r < Screen::kRows) move(s.cols + 1, r + 1, out);
    }
  }
  for (auto& row : shown_)
    for (int& cell : row) cell = 0x10000 | fill;
}

int Renderer::changed(const Screen& s, int* order) const {
  int n = 0;
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      if (shown_[r][c] != key(s.ch[r][c], s.attr[r][c])) order[n++] = r * Screen::kMaxCols + c;
  return n;
}

namespace {

int digits(int n) {
  return n < 10 ? 1 : n < 100 ? 2 : 3;
}

// Length of ESC [ n X, where n = 1 is left out.
int relative_length(int n) {
  return 3 + (n != 1 ? digits(n) : 0);
}

void relative(std::string& out, int n, char dir) {
  out += "\x1b[";
  if (n != 1) number(out, n);
  out += dir;
}

}  // namespace

bool Renderer::sort_by_colour(const Screen& s, const int* order, int n, int* sorted) const {
  const uint8_t* attrs = &s.attr[0][0];
  auto attr = [attrs](int cell) { return attrs[cell]; };
  // Colour by colour, in the order the colours first appear, each colour's
  // cells in reading order.
  int rank[256], start[257] = {};
  for (int& x : rank) x = -1;
  int colours_seen = 0;
  for (int i = 0; i < n; ++i) {
    int& r = rank[attr(order[i])];
    if (r < 0) r = colours_seen++;
    ++start[r + 1];
  }
  if (colours_seen < 2) return false;  // no different from reading order
  for (int r = 0; r < colours_seen; ++r) start[r + 1] += start[r];
  int begin[257];
  for (int r = 0; r <= colours_seen; ++r) begin[r] = start[r];
  for (int i = 0; i < n; ++i) sorted[start[rank[attr(order[i])]]++] = order[i];
  for (int r = 0; r < colours_seen; ++r) chain(s, sorted + begin[r], begin[r + 1] - begin[r]);
  return true;
}

void Renderer::chain(const Screen& s, int* cells, int n) const {
  // Where a colour's cells form a vertical line, as a frame's sides do, the
  // cell below the last one sent is a line feed and a backspace away, while
  // the next one in reading order may be across the screen. Runs of cells
  // along a row are kept whole; the next run is the one right below where
  // that is shorter to reach.
  if (!lf_keeps_column_ || n < 3) return;
  const int width = term_cols_ > 0 ? term_cols_ : s.cols;
  constexpr int kStride = Screen::kMaxCols;
  int run_start[Screen::kRows * kStride], run_end[Screen::kRows * kStride];
  int runs = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && cells[i] == cells[i - 1] + 1 && cells[i] % kStride != 0) {
      run_end[runs - 1] = i;
    } else {
      run_start[runs] = run_end[runs] = i;
      ++runs;
    }
  }
  if (runs < 3) return;
  // The run that starts at `cell`, or -1: runs stand in reading order.
  auto run_starting_at = [&](int cell) {
    int lo = 0, hi = runs;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (cells[run_start[mid]] < cell)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < runs && cells[run_start[lo]] == cell ? lo : -1;
  };
  bool taken[Screen::kRows * kStride];
  for (int r = 0; r < runs; ++r) taken[r] = false;
  int out[Screen::kRows * kStride];
  int o = 0, next_in_order = 0, k = 0;
  for (;;) {
    taken[k] = true;
    for (int i = run_start[k]; i <= run_end[k]; ++i) out[o++] = cells[i];
    while (next_in_order < runs && taken[next_in_order]) ++next_in_order;
    if (next_in_order == runs) break;
    const int last = cells[run_end[k]], row = last / kStride, col = last % kStride;
    int below = -1;
    if (col + 1 < width && row + 1 < Screen::kRows) {
      const int left = run_starting_at(last + kStride);  // LF and BS away
      if (left >= 0 && !taken[left]) below = left;
    }
    int next = next_in_order;
    if (below >= 0) {
      // What reaching the next run in reading order would cost instead.
      const int to = cells[run_start[next]], to_row = to / kStride, to_col = to % kStride;
      int cost = 4;
      if (to_row == row && to_col > col + 1) cost = relative_length(to_col - col - 1);
      if (to_row == row + 1 && to_col == 0) cost = 2;
      if (cost > 2) next = below;
    }
    k = next;
  }
  for (int i = 0; i < n; ++i) cells[i] = out[i];
}

void Renderer::cells(const Screen& s, const int* order, int n, std::string& out) {
  const int width = term_cols_ > 0 ? term_cols_ : s.cols;
  const uint8_t* chars = &s.ch[0][0];
  const uint8_t* attrs = &s.attr[0][0];
  int* shown = &shown_[0][0];
  for (int i = 0; i < n; ++i) {
    const int cell = order[i];
    const int r = cell / Screen::kMaxCols, c = cell % Screen::kMaxCols;
    const uint8_t ch = chars[cell], attr = attrs[cell];
    const int k = key(ch, attr);
    if (shown[cell] == k) continue;  // erased with a run before it
    move(c + 1, r + 1, out);
    const bool blank = is_blank(ch);
    // A blank shows only its background, but where the text it starts
    // follows at once, its colours are set with it in one sequence.
    const bool text_next = i + 1 < n && order[i + 1] == cell + 1 && c + 1 < s.cols &&
                           !is_blank(chars[cell + 1]) && attrs[cell + 1] == attr;
    colours(attr, blank && !text_next, out);
    if (blank && caps_.bce) {
      // A run of blanks in one background is one erase, if that is shorter.
      int end = c + 1;
      while (end < s.cols && key(s.ch[r][end], s.attr[r][end]) == k) ++end;
      while (end > c + 1 && shown_[r][end - 1] == k) --end;
      if (end - c >= 8) {
        out += "\x1b[";
        number(out, end - c);
        out += 'X';
        for (int j = c; j < end; ++j) shown_[r][j] = k;
        continue;
      }
    }
    out += cp437_utf8(ch);
    shown[cell] = k;
    int col = c + 1;
    // The cells that follow on the row in the same colours need nothing but
    // their characters.
    while (i + 1 < n && order[i + 1] == order[i] + 1 && col < s.cols &&
           attrs[order[i + 1]] == attr && !is_blank(chars[order[i + 1]])) {
      const int next = order[++i];
      out += cp437_utf8(chars[next]);
      shown[next] = key(chars[next], attr);
      ++col;
    }
    // After the terminal's last column the cursor waits to wrap; where it
    // then stands differs between terminals, so it is placed afresh.
    cur_col_ = col + 1;
    if (cur_col_ > width) cur_col_ = cur_row_ = kUnknown;
  }
}

void Renderer::move(int col, int row, std::string& out) {
  if (col == cur_col_ && row == cur_row_) return;
  // The candidates: the absolute position, or a way down or up followed by
  // a way across from the column it leaves. A bare LF keeps the column (no
  // output processing), CR LF goes to column 1; a few LFs or BSs are
  // shorter than a sequence.
  enum Vertical { kAbsolute, kStay, kCud, kCuu, kLfs, kCrLfs, kCr };
  Vertical best = kAbsolute;
  int best_len = 3 + (row != 1 || col != 1 ? digits(row) : 0) + (col != 1 ? 1 + digits(col) : 0);
  auto across = [col](int from) {
    if (col > from) return relative_length(col - from);
    if (col < from) return from - col <= 3 ? from - col : relative_length(from - col);
    return 0;
  };
  auto consider = [&](Vertical v, int len, int from) {
    len += across(from);
    if (len < best_len) {
      best = v;
      best_len = len;
    }
  };
  auto start_col = [&](Vertical v) {
    return v == kCrLfs || v == kCr || (v == kLfs && !lf_keeps_column_) ? 1 : cur_col_;
  };
  const int down = row - cur_row_;
  if (cur_row_ != kUnknown) {
    if (down == 0) consider(kStay, 0, cur_col_);
    if (down == 0 && col < cur_col_) consider(kCr, 1, 1);
    if (down > 0) consider(kCud, relative_length(down), cur_col_);
    if (down > 0 && down <= 3) {
      consider(kLfs, down, start_col(kLfs));
      consider(kCrLfs, down + 1, 1);
    }
    if (down < 0) consider(kCuu, relative_length(-down), cur_col_);
  }
  switch (best) {
    case kAbsolute:
      out += "\x1b[";
      if (row != 1 || col != 1) number(out, row);
      if (col != 1) {
        out += ';';
        number(out, col);
      }
      out += 'H';
      break;
    case kStay: break;
    case kCud: relative(out, down, 'B'); break;
    case kCuu: relative(out, -down, 'A'); break;
    case kCrLfs: out += '\r'; [[fallthrough]];
    case kLfs: out.append(down, '\n'); break;
    case kCr: out += '\r'; break;
  }
  if (best != kAbsolute) {
    const int from = start_col(best);
    if (col > from)
      relative(out, col - from, 'C');
    else if (col < from && from - col <= 3)
      out.append(from - col, '\b');
    else if (col < from)
      relative(out, from - col, 'D');
  }
  cur_col_ = col;
  cur_row_ = row;
}

void Renderer::colour(int pc, bool background, std::string& out) {
  if (caps_.palette == Palette::truecolor) {
    out += background ? "48;2;" : "38;2;";
    out += kRgbOf[pc].text;
  } else if (pc == kBrown && caps_.palette == Palette::ansi256) {
    // ANSI yellow, where most terminals would put brown, is too light for
    // the white answers typed on it.
    out += background ? "48;5;130" : "38;5;130";
  } else {
    int base = background ? 40 : (pc >= 8 ? 90 : 30);
    number(out, base + kAnsiOf[pc & 7]);
  }
}

void Renderer::colours(uint8_t attr, bool blank, std::string& out) {
  const int fg = attr & 15, bg = (attr >> 4) & 7, blink = attr >> 7;
  if (bg == bg_ && (blank || (fg == fg_ && blink == blink_))) return;
  std::string params;
  auto add = [&params](auto&& piece) {
    if (!params.empty()) params += ';';
    piece();
  };
  if (bg != bg_) add([&] { colour(bg, true, params); });
  if (!blank) {
    if (fg != fg_) add([&] { colour(fg, false, params); });
    if (blink != blink_) add([&] { params += blink ? "5" : "25"; });
  }
  if (params.empty()) return;
  out += "\x1b[";
  out += params;
  out += 'm';
  bg_ = bg;
  if (!blank) {
    fg_ = fg;
    blink_ = blink;
  }
}

}  // namespace pc
