// A terminal emulator in the test process: libvterm fed with the bytes the
// program sends, read back as PC text cells (character and PC colour numbers)
// so tests compare what a user would see, not escape codes.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testkit {

// What the terminal shows in one cell, in PC terms. Colours are PC numbers
// 0-15, -1 for the terminal's default colour; a colour the program should
// never send reads as 100 + its palette index (indexed) or -2 (24-bit), so a
// comparison with a PC number fails visibly.
struct Cell {
  char32_t ch;  // U' ' for an empty cell
  int fg;
  int bg;
  bool blink;
  bool bold;
};

class VtermScreen {
 public:
  VtermScreen(int cols, int rows);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }

  // Column and row are 1-based, as on the PC screen.
  Cell cell(int col, int row) const;
  // The whole row, trailing blanks kept: always cols() characters.
  std::u32string row_u32(int row) const;
  std::string row_text(int row) const;
  // Every row's text, one line each: for failure messages.
  std::string dump() const;

  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }
  // Lines pushed off the top of the main screen by scrolling (not counted on
  // the alternate screen, which keeps no scrollback).
  int lines_scrolled() const { return lines_scrolled_; }

  // What the terminal answered to queries (cursor position, device
  // attributes); taken so a session can pass it back to the program.
  std::string take_replies();

 private:
  // libvterm's callbacks, kept out of this header with its types.
  struct Callbacks;

  VTerm* vt_;
  VTermScreen* screen_;
  int cols_;
  int rows_;
  int cursor_col_ = 1;
  int cursor_row_ = 1;
  bool cursor_visible_ = true;
  int bells_ = 0;
  int lines_scrolled_ = 0;
  std::string replies_;
};

// UTF-8 to code points, for comparing expected texts with row_u32(); a broken
// sequence becomes U+FFFD.
std::u32string utf8_to_u32(std::string_view utf8);
std::string u32_to_utf8(std::u32string_view text);

}  // namespace testkit
