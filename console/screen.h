// The PC colour text screen as a model: cells, current attribute, cursor.
//
// Everything the program shows is written here first; a host adapter then
// shows the model on a real terminal. Tests read the model directly.
#pragma once

#include <cstdint>

namespace pc {

struct Screen {
  static constexpr int kRows = 25;
  static constexpr int kMaxCols = 80;
  // The PC's normal attribute, light grey on black: what a text mode starts
  // in and clears to, and what stands under the cursor when the program
  // starts (a terminal cannot tell us its own, so the PC's it is).
  static constexpr uint8_t kNormal = 0x07;

  int mode = 3;  // 1: 40 x 25, 3: 80 x 25
  int cols = kMaxCols;
  uint8_t ch[kRows][kMaxCols];    // code page 437 bytes
  uint8_t attr[kRows][kMaxCols];  // attribute of each cell
  int x = 1, y = 1;               // cursor, 1-based column and row
  uint8_t current = kNormal;
  int bells = 0;    // bells written that the host has not sounded yet
  int scrolls = 0;  // times the screen scrolled up, for checking layouts

  Screen();
  void set_mode(int m);            // blanks in kNormal, cursor at 1,1
  void clear();                    // blanks in the current attribute, cursor at 1,1
  void put(uint8_t byte);          // one byte at the cursor, with wrap and scroll
  bool move_to(int col, int row);  // false, and nothing moves, when off the screen
  // The bells written since the last call, for the host to sound once.
  int take_bells() {
    const int n = bells;
    bells = 0;
    return n;
  }

 private:
  void fill(uint8_t a);
  void scroll();
};

}  // namespace pc
