// Turning the screen model into the bytes a terminal needs to show it.
//
// The renderer remembers what the terminal shows, so each frame sends only
// the cells that changed since the last one, and the colour and cursor
// sequences that those cells need.
//
// Sequences sent (all of them; nothing else ever reaches the terminal):
//   ESC [ 0 m        reset attributes (full repaint, the notice, the ending)
//   ESC [ ... m      colours: 30-37/90-97 and 40-47, or 38;5;130 and 48;5;130
//                    for brown, or 38;2;r;g;b and 48;2;r;g;b; 5 and 25 blink
//   ESC [ 2 J        erase the whole terminal (in the current background)
//   ESC [ J          erase below (rows under the screen on a larger terminal)
//   ESC [ K          erase to the end of the line (columns right of it)
//   ESC [ n X        erase n cells from the cursor (a run of blanks)
//   ESC [ r ; c H    cursor to row r, column c; also ESC [ r H and ESC [ H
//   ESC [ n A/B/C/D  cursor up, down, right, left
//   CR, LF, BS       cursor to column 1, one row down, one column left
//   ESC [ ? 25 h     show the cursor
//   BEL              the bell
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/terminal/caps.h"

namespace pc {

class Renderer {
 public:
  explicit Renderer(TermCaps caps) : caps_(caps) { repaint(); }

  // The terminal's size; 0 for a size that cannot be known (not a terminal),
  // which is taken as large enough. A new size repaints the whole screen.
  void resize(int cols, int rows);

  // Whether a line feed alone keeps the cursor's column, as it does with the
  // terminal's output processing off; otherwise it also returns to column 1.
  void set_lf_keeps_column(bool keeps) { lf_keeps_column_ = keeps; }

  // The terminal's contents are no longer known: the next frame repaints all.
  void repaint() {
    full_ = true;
    cursor_visible_ = false;  // someone else may have hidden it meanwhile
  }
  // Whether the next frame repaints all, as it must after repaint().
  bool repaint_pending() const { return full_; }

  // Appends the bytes that bring the terminal from what it showed after the
  // last frame to `screen`, cursor included, and one bell if `bells` is more
  // than none.
  void frame(const Screen& screen, int bells, std::string& out);

  // The terminal as the program leaves it: attributes reset, all cleared,
  // cursor at the top left and visible. The notice starts from it too.
  static constexpr const char* kEnding = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h";

 private:
  static constexpr int kUnknown = -1;

  bool fits(const Screen& s) const;
  void full_repaint(const Screen& s, std::string& out);
  void notice(const Screen& s, std::string& out);
  // The cells whose look differs from what the terminal shows, in reading
  // order, as row * kMaxCols + column; returns how many.
  int changed(const Screen& s, int* order) const;
  // The same cells colour by colour; false where there is only one colour.
  bool sort_by_colour(const Screen& s, const int* order, int n, int* sorted) const;
  // Reorders one colour's cells so that vertical lines are sent downwards.
  void chain(const Screen& s, int* cells, int n) const;
  // Sends the cells in the order given.
  void cells(const Screen& s, const int* order, int n, std::string& out);
  void move(int col, int row, std::string& out);
  void colours(uint8_t attr, bool blank, std::string& out);
  void colour(int pc, bool background, std::string& out);

  TermCaps caps_;
  int term_cols_ = 0, term_rows_ = 0;
  bool full_ = true;
  bool noticed_ = false;  // the too-small notice is what the terminal shows
  bool lf_keeps_column_ = true;
  // The terminal's cursor is visible: shown since the last repaint(), and
  // never hidden by us.
  bool cursor_visible_ = false;
  int cols_ = 0;  // width of the screen the terminal shows
  // What each cell shows (see key()), or kUnknown.
  int shown_[Screen::kRows][Screen::kMaxCols];
  int cur_col_ = kUnknown, cur_row_ = kUnknown;
  int fg_ = kUnknown, bg_ = kUnknown, blink_ = kUnknown;  // kUnknown: default or not known
};

}  // namespace pc
