#include "console/render.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace pc {

namespace {

// ANSI colour number of each PC colour 0-7; 8-15 are the same, bright.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char* kRgbOf[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",
                                    "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
                                    "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
                                    "255;85;85", "255;85;255", "255;255;85", "255;255;255"};

constexpr int kBrown = 6;

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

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

TermCaps caps_from_env(const char* term, const char* colorterm) {
  std::string_view t = term ? term : "";
  std::string_view ct = colorterm ? colorterm : "";
  TermCaps caps;
  if (ct == "truecolor" || ct == "24bit")
    caps.palette = Palette::truecolor;
  else if (t.find("256color") != std::string_view::npos)
    caps.palette = Palette::ansi256;
  caps.bce = t.substr(0, 6) != "screen";
  return caps;
}

void Renderer::resize(int cols, int rows) {
  term_cols_ = cols > 0 ? cols : 0;
  term_rows_ = rows > 0 ? rows : 0;
  full_ = true;
}

bool Renderer::fits(const Screen& s) const {
  if (term_cols_ == 0 || term_rows_ == 0) return true;
  return term_cols_ >= s.cols && term_rows_ >= Screen::kRows;
}

void Renderer::frame(Screen& s, std::string& out) {
  if (!fits(s)) {
    notice(s, out);
  } else {
    if (full_ || noticed_ || s.cols != cols_) full_repaint(s, out);
    // Cells in reading order change colour wherever the colours alternate,
    // as along a frame's sides; cells taken colour by colour pay in cursor
    // moves instead. Both are worked out and the shorter is sent.
    Renderer by_colour = *this;
    std::string in_order, grouped;
    cells(s, false, in_order);
    move(s.x, s.y, in_order);
    if (by_colour.cells(s, true, grouped)) {
      by_colour.move(s.x, s.y, grouped);
      if (grouped.size() < in_order.size()) {
        *this = by_colour;
        in_order.swap(grouped);
      }
    }
    out += in_order;
  }
  if (s.bells > 0) out += '\a';
  s.bells = 0;
}

void Renderer::notice(const Screen& s, std::string& out) {
  // Drawn again only where the terminal's contents may have changed (a new
  // size, a repaint) or the mode did, since the notice names the width it
  // needs; the screen comes back whole once it fits again.
  if (noticed_ && !full_ && cols_ == s.cols) return;
  full_ = false;
  noticed_ = true;
  cols_ = s.cols;
  out += "\x1b[0m\x1b[H\x1b[2J\x1b[?25h";
  out += "Ventana peque\u00f1a: ampl\u00edela a ";
  number(out, s.cols);
  out += " x 25";
  fg_ = bg_ = kUnknown;
  blink_ = 0;
  cur_col_ = cur_row_ = kUnknown;
}

void Renderer::full_repaint(const Screen& s, std::string& out) {
  full_ = false;
  noticed_ = false;
  cols_ = s.cols;
  out += "\x1b[0m\x1b[?25h";
  fg_ = bg_ = kUnknown;
  blink_ = 0;

  if (!caps_.bce) {
    out += "\x1b[H\x1b[2J";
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

  colours(static_cast<uint8_t>(fill << 4), true, out);
  out += "\x1b[H\x1b[2J";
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

bool Renderer::cells(const Screen& s, bool by_colour, std::string& out) {
  // The changed cells, in the order they are to be sent.
  int order[Screen::kRows * Screen::kMaxCols];
  int n = 0;
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      if (shown_[r][c] != key(s.ch[r][c], s.attr[r][c])) order[n++] = r * Screen::kMaxCols + c;
  if (by_colour) {
    // Colour by colour, in the order the colours first appear.
    int rank[256];
    for (int& x : rank) x = -1;
    int colours_seen = 0;
    for (int i = 0; i < n; ++i) {
      int& r = rank[s.attr[order[i] / Screen::kMaxCols][order[i] % Screen::kMaxCols]];
      if (r < 0) r = colours_seen++;
    }
    if (colours_seen < 2) return false;  // no different from reading order
    std::stable_sort(order, order + n, [&](int a, int b) {
      return rank[s.attr[a / Screen::kMaxCols][a % Screen::kMaxCols]] <
             rank[s.attr[b / Screen::kMaxCols][b % Screen::kMaxCols]];
    });
  }
  const int width = term_cols_ > 0 ? term_cols_ : s.cols;
  for (int i = 0; i < n; ++i) {
    const int r = order[i] / Screen::kMaxCols, c = order[i] % Screen::kMaxCols;
    const uint8_t ch = s.ch[r][c], attr = s.attr[r][c];
    const int k = key(ch, attr);
    if (shown_[r][c] == k) continue;  // erased with a run before it
    move(c + 1, r + 1, out);
    const bool blank = is_blank(ch);
    // A blank shows only its background, but where the text it starts
    // follows at once, its colours are set with it in one sequence.
    const bool text_next = i + 1 < n && order[i + 1] == order[i] + 1 && c + 1 < s.cols &&
                           !is_blank(s.ch[r][c + 1]) && s.attr[r][c + 1] == attr;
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
    if (blank)
      out += ' ';
    else
      append_cp437_utf8(out, ch);
    shown_[r][c] = k;
    // After the terminal's last column the cursor waits to wrap; where it
    // then stands differs between terminals, so it is placed afresh.
    if (++cur_col_ > width) cur_col_ = cur_row_ = kUnknown;
  }
  return true;
}

void Renderer::move(int col, int row, std::string& out) {
  if (col == cur_col_ && row == cur_row_) return;
  std::string best = "\x1b[";
  if (row != 1 || col != 1) number(best, row);
  if (col != 1) {
    best += ';';
    number(best, col);
  }
  best += 'H';
  if (cur_row_ != kUnknown) {
    auto relative = [](int n, char dir) {
      std::string s = "\x1b[";
      if (n != 1) s += std::to_string(n);
      return s + dir;
    };
    // The ways down or up, and the ways across from the column that the
    // vertical move leaves: a bare LF keeps the column (no output
    // processing), a CR LF goes to column 1. A few LFs or BSs are shorter
    // than a sequence.
    struct Step {
      std::string bytes;
      int col;
    };
    std::vector<Step> vertical;
    const int down = row - cur_row_;
    if (down == 0) vertical.push_back({"", cur_col_});
    if (down > 0) {
      vertical.push_back({relative(down, 'B'), cur_col_});
      if (down <= 3) {
        vertical.push_back({std::string(down, '\n'), lf_keeps_column_ ? cur_col_ : 1});
        vertical.push_back({"\r" + std::string(down, '\n'), 1});
      }
    }
    if (down < 0) vertical.push_back({relative(-down, 'A'), cur_col_});
    if (down == 0 && col < cur_col_) vertical.push_back({"\r", 1});
    for (const Step& v : vertical) {
      std::string candidate = v.bytes;
      if (col > v.col)
        candidate += relative(col - v.col, 'C');
      else if (col < v.col)
        candidate += v.col - col <= 3 ? std::string(v.col - col, '\b') : relative(v.col - col, 'D');
      if (candidate.size() < best.size()) best = std::move(candidate);
    }
  }
  out += best;
  cur_col_ = col;
  cur_row_ = row;
}

void Renderer::colour(int pc, bool background, std::string& out) {
  if (caps_.palette == Palette::truecolor) {
    out += background ? "48;2;" : "38;2;";
    out += kRgbOf[pc];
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
