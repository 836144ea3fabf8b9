// Turning the screen model into the bytes a terminal needs to show it.
//
// The renderer remembers what the terminal shows, so each frame sends only
// the cells that changed since the last one, and the colour and cursor
// sequences that those cells need. Those come from pure pieces of their
// own: the cursor moves (cursor.h), the colours (pen.h) and the order the
// cells go in (order.h).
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
// and the host's own, besides the frames (host.cpp):
//   ESC [ 8 ; r ; c t  the window to r rows of c columns: at the start, to
//                      grow one too small, and at the end, to give it back
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/screen.h"
#include "hosts/terminal/caps.h"
#include "hosts/terminal/cursor.h"
#include "hosts/terminal/pen.h"

namespace pc {

// Texts one after another, as one NUL-terminated text made when the
// program is compiled.
template <size_t... N>
struct Joined {
  constexpr explicit Joined(const char (&... parts)[N]) {
    size_t at = 0;
    for (const char* part : {static_cast<const char*>(parts)...})
      while (*part) text[at++] = *part++;
  }
  char text[(N + ...) - sizeof...(N) + 1] = {};
};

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

  // The sequences sent for the terminal as a whole.
  static constexpr char kReset[] = "\x1b[0m";           // attributes reset
  static constexpr char kEraseAll[] = "\x1b[H\x1b[2J";  // cursor to the top left, all erased
  static constexpr char kShowCursor[] = "\x1b[?25h";
  // The terminal as the program leaves it: attributes reset, all erased,
  // cursor at the top left and visible. The notice starts from it too.
  static constexpr Joined kEnding{kReset, kEraseAll, kShowCursor};

 private:
  static constexpr int kUnknown = -1;

  // The terminal's state that the bytes of a frame depend on, besides the
  // cells it shows: small, so that each order of the cells is priced on a
  // copy of its own.
  struct Terminal {
    Cursor cursor;
    Pen pen;
  };

  bool fits(const Screen& s) const;
  int width(const Screen& s) const;
  void full_repaint(const Screen& s, std::string& out);
  // On a larger terminal, the cells beyond the screen in the terminal's own
  // colours.
  void clear_beyond(const Screen& s, std::string& out);
  void notice(const Screen& s, std::string& out);
  // The cells whose look differs from what the terminal shows, in reading
  // order, as row * kMaxCols + column; returns how many.
  int changed(const Screen& s, int* order) const;
  // Sends the changed cells in the shorter of the two orders, then the
  // cursor, and records what the terminal then shows.
  void send_changes(const Screen& s, std::string& out);
  // Appends the bytes that send the cells in the order given, then take the
  // cursor where the screen has it, starting from `t` and leaving there
  // what the terminal then is. What each cell shows is left for the caller
  // to record.
  void send(const Screen& s, const int* order, int n, Terminal& t, std::string& out) const;
  // Sends the run of blanks that starts at cell `c` of row `r` as one erase
  // where that is shorter; returns where it ends, or `c` where not.
  int erase_run(const Screen& s, int r, int c, const bool* sent, std::string& out) const;
  void move(Terminal& t, int col, int row, std::string& out) const {
    move_cursor(t.cursor, col, row, lf_keeps_column_, out);
  }

  TermCaps caps_;
  int term_cols_ = 0, term_rows_ = 0;
  bool full_ = true;
  bool noticed_ = false;  // the too-small notice is what the terminal shows
  bool lf_keeps_column_ = true;
  // The terminal's cursor is visible: shown since the last repaint(), and
  // never hidden by us.
  bool cursor_visible_ = false;
  int cols_ = 0;  // width of the screen the terminal shows
  // What each cell of the terminal looks like (see look() in render.cpp),
  // or kUnknown.
  int looks_[Screen::kRows][Screen::kMaxCols];
  Terminal term_;
};

}  // namespace pc
