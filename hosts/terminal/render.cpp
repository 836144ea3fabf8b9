#include "hosts/terminal/render.h"

#include "console/attribute.h"
#include "console/cells.h"
#include "console/cp437.h"
#include "console/notice.h"
#include "hosts/terminal/order.h"

namespace pc {

namespace {

constexpr int kCells = Screen::kRows * Screen::kMaxCols;

// What a blank in background `bg` looks like, whatever its foreground.
constexpr int blank_look(int bg) {
  return 0x10000 | bg;
}

// What a cell looks like: a blank shows only its background, so two blanks
// with the same background look the same whatever their foreground or blink.
int look(uint8_t ch, uint8_t attr) {
  if (is_blank(ch)) return blank_look(attribute::background(attr));
  return (attr << 8) | ch;
}

// The background most of the screen's blanks have.
int main_background(const Screen& s) {
  int count[8] = {};
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      if (is_blank(s.ch[r][c])) ++count[attribute::background(s.attr[r][c])];
  int fill = 0;
  for (int bg = 1; bg < 8; ++bg)
    if (count[bg] > count[fill]) fill = bg;
  return fill;
}

}  // namespace

void Renderer::resize(int cols, int rows) {
  term_cols_ = cols > 0 ? cols : 0;
  term_rows_ = rows > 0 ? rows : 0;
  repaint();
}

bool Renderer::fits(const Screen& s) const {
  if (term_cols_ == 0 || term_rows_ == 0) return true;
  return window_fits(s, term_cols_, term_rows_);
}

int Renderer::width(const Screen& s) const {
  return term_cols_ > 0 ? term_cols_ : s.cols;
}

void Renderer::frame(const Screen& s, int bells, std::string& out) {
  if (!fits(s)) {
    notice(s, out);
  } else {
    if (full_ || noticed_ || s.cols != cols_) full_repaint(s, out);
    send_changes(s, out);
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
  out += kEnding.text;
  cursor_visible_ = true;
  append_cp437_utf8(out, notice_text(s.cols));
  term_ = {Cursor{}, kResetPen};
}

void Renderer::full_repaint(const Screen& s, std::string& out) {
  full_ = false;
  noticed_ = false;
  cols_ = s.cols;
  if (!cursor_visible_) out += kShowCursor;
  cursor_visible_ = true;
  term_ = {Cursor{1, 1}, kResetPen};

  if (!caps_.bce) {
    out += kReset;
    out += kEraseAll;
    for (auto& row : looks_)
      for (int& cell : row) cell = kUnknown;
    return;
  }

  // Most of a screen is one background: erase it in that colour, so only
  // the rest needs cells of its own. Attributes reset and the main
  // background set in one sequence.
  const int fill = main_background(s);
  out += "\x1b[0;";
  append_colour(fill, true, caps_.depth, out);
  out += 'm';
  out += kEraseAll;
  term_.pen.bg = fill;
  clear_beyond(s, out);
  for (auto& row : looks_)
    for (int& cell : row) cell = blank_look(fill);
}

void Renderer::clear_beyond(const Screen& s, std::string& out) {
  // The rows below in one erase, the columns to the right one line at a
  // time, going straight down.
  const bool wider = term_cols_ > s.cols, taller = term_rows_ > Screen::kRows;
  if (!wider && !taller) return;
  out += kReset;
  term_.pen = kResetPen;
  if (taller) {
    move(term_, 1, Screen::kRows + 1, out);
    out += "\x1b[J";
  }
  if (wider) {
    move(term_, s.cols + 1, 1, out);
    for (int r = 1; r <= Screen::kRows; ++r) {
      out += "\x1b[K";
      if (r < Screen::kRows) move(term_, s.cols + 1, r + 1, out);
    }
  }
}

int Renderer::changed(const Screen& s, int* order) const {
  int n = 0;
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < s.cols; ++c)
      if (looks_[r][c] != look(s.ch[r][c], s.attr[r][c])) order[n++] = r * Screen::kMaxCols + c;
  return n;
}

void Renderer::send_changes(const Screen& s, std::string& out) {
  int order[kCells], sorted[kCells];
  const int n = changed(s, order);
  if (!colour_order(s, order, n, width(s), lf_keeps_column_, sorted)) {
    send(s, order, n, term_, out);
  } else {
    // Both orders are worked out, each from the terminal as it stands, and
    // the shorter is sent.
    Terminal by_order = term_, by_colour = term_;
    std::string in_order, grouped;
    in_order.reserve(8 * n);
    grouped.reserve(8 * n);
    send(s, order, n, by_order, in_order);
    send(s, sorted, n, by_colour, grouped);
    const bool grouped_wins = grouped.size() < in_order.size();
    term_ = grouped_wins ? by_colour : by_order;
    out += grouped_wins ? grouped : in_order;
  }
  const uint8_t* chars = &s.ch[0][0];
  const uint8_t* attrs = &s.attr[0][0];
  int* looks = &looks_[0][0];
  for (int i = 0; i < n; ++i) looks[order[i]] = look(chars[order[i]], attrs[order[i]]);
}

void Renderer::send(const Screen& s, const int* order, int n, Terminal& t, std::string& out) const {
  const uint8_t* chars = &s.ch[0][0];
  const uint8_t* attrs = &s.attr[0][0];
  bool sent[kCells] = {};  // sent in this frame, so shown as the screen has it
  for (int i = 0; i < n; ++i) {
    const int cell = order[i];
    if (sent[cell]) continue;  // erased with a run before it
    const int r = cell / Screen::kMaxCols, c = cell % Screen::kMaxCols;
    const uint8_t ch = chars[cell], attr = attrs[cell];
    move(t, c + 1, r + 1, out);
    const bool blank = is_blank(ch);
    // A blank shows only its background, but where the text it starts
    // follows at once, its colours are set with it in one sequence.
    const bool text_next = i + 1 < n && order[i + 1] == cell + 1 && c + 1 < s.cols &&
                           !is_blank(chars[cell + 1]) && attrs[cell + 1] == attr;
    set_pen(t.pen, attr, blank && !text_next, caps_.depth, out);
    if (blank && caps_.bce) {
      const int end = erase_run(s, r, c, sent, out);
      for (int j = c; j < end; ++j) sent[cell - c + j] = true;
      if (end > c) continue;
    }
    out += cp437_utf8(ch);
    sent[cell] = true;
    int col = c + 1;
    // The cells that follow on the row in the same colours need nothing but
    // their characters.
    while (i + 1 < n && order[i + 1] == order[i] + 1 && col < s.cols &&
           attrs[order[i + 1]] == attr && !is_blank(chars[order[i + 1]])) {
      const int next = order[++i];
      out += cp437_utf8(chars[next]);
      sent[next] = true;
      ++col;
    }
    // After the terminal's last column the cursor waits to wrap; where it
    // then stands differs between terminals, so it is placed afresh.
    t.cursor.col = col + 1;
    if (t.cursor.col > width(s)) t.cursor = Cursor{};
  }
  move(t, s.x, s.y, out);
}

int Renderer::erase_run(const Screen& s, int r, int c, const bool* sent, std::string& out) const {
  // A run of blanks in one background is one erase, if that is shorter;
  // blanks at its end that the terminal shows already need none.
  const int k = look(s.ch[r][c], s.attr[r][c]);
  const int row = r * Screen::kMaxCols;
  int end = c + 1;
  while (end < s.cols && look(s.ch[r][end], s.attr[r][end]) == k) ++end;
  while (end > c + 1 && (looks_[r][end - 1] == k || sent[row + end - 1])) --end;
  if (end - c < 8) return c;
  out += "\x1b[";
  out += std::to_string(end - c);
  out += 'X';
  return end;
}

}  // namespace pc
