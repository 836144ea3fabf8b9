// Moving the terminal's cursor in as few bytes as it takes.
//
// Pure: it sees where the cursor stands and where it must go, and appends
// the bytes; the renderer decides when to move it.
#pragma once

#include <string>

namespace pc {

// Where the terminal's cursor stands, 1-based: unknown after the notice,
// and after text up to the last column, where terminals differ on where the
// cursor waits to wrap.
struct Cursor {
  static constexpr int kUnknown = -1;
  int col = kUnknown, row = kUnknown;
  bool operator==(const Cursor&) const = default;
};

// The length of ESC [ n A (or B, C, D, X), where n = 1 is left out.
int relative_length(int n);

// Appends the shortest bytes that take the cursor to `col`, `row` (none
// where it stands there already) and records that it stands there. A bare
// LF keeps the column where `lf_keeps_column`, as with the terminal's output
// processing off; otherwise it also returns to column 1.
void move_cursor(Cursor& cursor, int col, int row, bool lf_keeps_column, std::string& out);

}  // namespace pc
