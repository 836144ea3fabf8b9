// Cursor moves: the shortest bytes from where the cursor stands, which the
// renderer relies on to keep each frame small.
#include "hosts/terminal/cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::Cursor;

constexpr int kUnknown = Cursor::kUnknown;

// The wanted bytes are the cheapest of several routes. From (70, 2) to (3, 20) the absolute form
// takes 7 bytes, while 18 down and 67 left would take 5 + 5. From (11, 3) to (10, 4) a line feed
// and a backspace take 2.
TEST(CursorMove, ShortestBytesToEachPlace) {
  struct Case {
    const char* name;
    Cursor from;
    int col, row;
    // Says whether a line feed leaves the column alone or also returns to column 1. When it
    // returns, one row down in column 5 needs a sequence, but two rows down to column 1 is just
    // two line feeds.
    bool lf_keeps_column;
    std::string want;
  } cases[] = {
      {"already there", {7, 3}, 7, 3, true, ""},
      {"from nowhere known, home", {kUnknown, kUnknown}, 1, 1, true, "\x1b[H"},
      {"from nowhere known, column 1", {kUnknown, kUnknown}, 1, 5, true, "\x1b[5H"},
      {"from nowhere known, row 1", {kUnknown, kUnknown}, 10, 1, true, "\x1b[1;10H"},
      {"from nowhere known", {kUnknown, kUnknown}, 7, 3, true, "\x1b[3;7H"},
      {"one right", {5, 3}, 6, 3, true, "\x1b[C"},
      {"twelve right", {5, 3}, 17, 3, true, "\x1b[12C"},
      {"two left: backspaces", {5, 3}, 3, 3, true, "\b\b"},
      {"four left: a sequence as short", {10, 3}, 6, 3, true, "\x1b[4D"},
      {"back to column 1", {30, 3}, 1, 3, true, "\r"},
      {"one down, a line feed keeping the column", {5, 3}, 5, 4, true, "\n"},
      {"one down, a line feed returning", {5, 3}, 5, 4, false, "\x1b[B"},
      {"down a vertical line", {11, 3}, 10, 4, true, "\n\b"},
      {"start of the next row", {30, 3}, 1, 4, true, "\r\n"},
      {"two down to column 1, line feeds returning", {40, 3}, 1, 5, false, "\n\n"},
      {"five down", {5, 3}, 5, 8, true, "\x1b[5B"},
      {"five up", {5, 8}, 5, 3, true, "\x1b[5A"},
      {"one up, one left", {6, 8}, 5, 7, true, "\x1b[A\b"},
      {"far: absolute", {70, 2}, 3, 20, true, "\x1b[20;3H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cursor cursor = c.from;
    std::string out;
    pc::move_cursor(cursor, c.col, c.row, c.lf_keeps_column, out);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(cursor, (Cursor{c.col, c.row}));
  }
}

// A relative move is Escape, a bracket, the count and a letter, so 3 bytes plus the count's
// digits: 12 takes 5, while 1 is left out and takes 3.
TEST(CursorMove, RelativeLengthLeavesOutOne) {
  struct Case {
    int n, length;
  } cases[] = {{1, 3}, {2, 4}, {9, 4}, {10, 5}, {99, 5}, {100, 6}};
  for (const auto& c : cases) EXPECT_EQ(pc::relative_length(c.n), c.length) << c.n;
}

}  // namespace
