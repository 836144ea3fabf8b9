// The order in which the cells a frame changes are sent.
//
// Cells in reading order change colour wherever the colours alternate, as
// along a frame's sides; cells taken colour by colour pay in cursor moves
// instead. The renderer works both out and sends the shorter; this is the
// second. Pure: it sees the cells' attributes and positions, never the
// terminal.
#pragma once

#include "console/screen.h"

namespace pc {

// Cells are numbered row * Screen::kMaxCols + column, both 0-based.
//
// Puts the `n` cells of `in`, which stand in reading order, colour by colour
// into `out`: the colours in the order they first appear, each colour's
// cells in reading order, except that where a line feed keeps the column
// (`lf_keeps_column`) a vertical line is sent downwards, on a terminal
// `width` columns wide. False, with `out` untouched, where all the cells
// have one colour: the order would be the same.
bool colour_order(const Screen& screen, const int* in, int n, int width, bool lf_keeps_column,
                  int* out);

}  // namespace pc
