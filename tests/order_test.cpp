// The colour-by-colour order of a frame's changed cells, and the vertical
// lines it sends downwards.
#include "hosts/terminal/order.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/screen.h"

namespace {

using Cells = std::vector<int>;

constexpr int kA = 0x1E, kB = 0x4F;  // two colours

// The stride is the array's full width, not the terminal width a case passes, so the case that
// runs at 40 columns counts its cells the same way: at(10, 1) is kMaxCols + 10 in both.
int at(int col, int row) {  // 0-based
  return row * pc::Screen::kMaxCols + col;
}

// The cells of colour A given, in reading order, then one of colour B at the
// bottom left, so that there are two colours to order.
struct Frame {
  pc::Screen screen;
  Cells cells;
  // The list stays in reading order, as the cell added at row 24 comes after every cell the cases
  // use. A case must not use that cell itself, or it would be listed twice and take colour B.
  explicit Frame(const Cells& a) : cells(a) {
    for (int cell : a) (&screen.attr[0][0])[cell] = kA;
    cells.push_back(at(0, 24));
    screen.attr[24][0] = kB;
  }
};

TEST(ColourOrder, ColoursInTurnAndVerticalLinesDownwards) {
  struct Case {
    const char* name;
    Cells a;
    int width;
    bool lf_keeps_column;
    // Colour A's part of the result only; the loop adds the one cell of colour B.
    Cells want_a;
  } cases[] = {
      {"a frame's two sides, each sent down",
       {at(5, 0), at(30, 0), at(5, 1), at(30, 1), at(5, 2), at(30, 2)},
       80,
       true,
       {at(5, 0), at(5, 1), at(5, 2), at(30, 0), at(30, 1), at(30, 2)}},
      {"a frame's two sides where a line feed returns",
       {at(5, 0), at(30, 0), at(5, 1), at(30, 1), at(5, 2), at(30, 2)},
       80,
       false,
       {at(5, 0), at(30, 0), at(5, 1), at(30, 1), at(5, 2), at(30, 2)}},
      {"a run along the row kept whole, then down from its end",
       {at(2, 0), at(3, 0), at(4, 0), at(44, 0), at(4, 1), at(4, 2)},
       80,
       true,
       {at(2, 0), at(3, 0), at(4, 0), at(4, 1), at(4, 2), at(44, 0)}},
      {"the next row's start is as near as the cell below",
       {at(10, 0), at(78, 0), at(0, 1), at(78, 1)},
       80,
       true,
       {at(10, 0), at(78, 0), at(0, 1), at(78, 1)}},
      {"down from the terminal's last column",
       {at(39, 0), at(10, 1), at(39, 1)},
       80,
       true,
       {at(39, 0), at(39, 1), at(10, 1)}},
      {"not from the last column, where the cursor waits to wrap",
       {at(39, 0), at(10, 1), at(39, 1)},
       40,
       true,
       {at(39, 0), at(10, 1), at(39, 1)}},
      {"two cells are left as they stand", {at(5, 0), at(5, 1)}, 80, true, {at(5, 0), at(5, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame f(c.a);
    // The result is written through a bare pointer, so the room for all the cells must be there
    // before the call.
    Cells got(f.cells.size());
    ASSERT_TRUE(pc::colour_order(f.screen, f.cells.data(), static_cast<int>(f.cells.size()),
                                 c.width, c.lf_keeps_column, got.data()));
    Cells want = c.want_a;
    // Colour B is met last in the list, so its cell follows all of colour A's however those are
    // arranged.
    want.push_back(at(0, 24));
    EXPECT_EQ(got, want);
  }
}

TEST(ColourOrder, ColoursInTheOrderTheyFirstAppear) {
  pc::Screen s;
  const Cells cells = {at(0, 0), at(1, 0), at(2, 0), at(3, 0), at(4, 0)};
  // kB is met first and takes columns 0 and 2, then kA takes 1 and 4, and 0x07 is left with 3. The
  // smallest value comes last, so sorting by attribute would fail here.
  const int attrs[] = {kB, kA, kB, 0x07, kA};
  for (size_t i = 0; i < cells.size(); ++i) s.attr[0][i] = static_cast<uint8_t>(attrs[i]);
  Cells got(cells.size());
  ASSERT_TRUE(pc::colour_order(s, cells.data(), 5, 80, true, got.data()));
  EXPECT_EQ(got, (Cells{at(0, 0), at(2, 0), at(1, 0), at(4, 0), at(3, 0)}));
}

TEST(ColourOrder, OneColourIsNoOtherOrder) {
  pc::Screen s;
  const Cells cells = {at(3, 0), at(9, 4), at(9, 5)};
  // No cell has the index -1, so finding these values again shows that a false return wrote
  // nothing, even with two cells one above the other.
  Cells got = {-1, -1, -1};
  EXPECT_FALSE(pc::colour_order(s, cells.data(), 3, 80, true, got.data()));
  EXPECT_EQ(got, (Cells{-1, -1, -1}));
}

}  // namespace
