#include "hosts/terminal/order.h"

#include "hosts/terminal/cursor.h"

namespace pc {

namespace {

constexpr int kStride = Screen::kMaxCols;
constexpr int kMaxCells = Screen::kRows * kStride;

// One colour's cells cut into runs along a row: cells[start[r]] to
// cells[end[r]] are run r. Runs stand in reading order.
struct Runs {
  int start[kMaxCells], end[kMaxCells];
  int count = 0;
};

void find_runs(const int* cells, int n, Runs& runs) {
  runs.count = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && cells[i] == cells[i - 1] + 1 && cells[i] % kStride != 0) {
      runs.end[runs.count - 1] = i;
    } else {
      runs.start[runs.count] = runs.end[runs.count] = i;
      ++runs.count;
    }
  }
}

// The run that starts at `cell`, or -1.
int run_starting_at(const int* cells, const Runs& runs, int cell) {
  int lo = 0, hi = runs.count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (cells[runs.start[mid]] < cell)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < runs.count && cells[runs.start[lo]] == cell ? lo : -1;
}

// What reaching cell `to` costs after writing cell `from`, roughly: along
// the row a move right, at the start of the next row CR LF, else a short
// absolute move.
int reach_cost(int from, int to) {
  const int row = from / kStride, col = from % kStride;
  const int to_row = to / kStride, to_col = to % kStride;
  if (to_row == row && to_col > col + 1) return relative_length(to_col - col - 1);
  if (to_row == row + 1 && to_col == 0) return 2;
  return 4;
}

// Reorders one colour's cells so that vertical lines are sent downwards.
// Where a colour's cells form a vertical line, as a frame's sides do, the
// cell below the last one sent is a line feed and a backspace away, while
// the next one in reading order may be across the screen. Runs of cells
// along a row are kept whole; the next run is the one right below where
// that is shorter to reach.
void chain(int* cells, int n, int width) {
  if (n < 3) return;
  Runs runs;
  find_runs(cells, n, runs);
  if (runs.count < 3) return;
  bool taken[kMaxCells];
  for (int r = 0; r < runs.count; ++r) taken[r] = false;
  int out[kMaxCells];
  int o = 0, next_in_order = 0, k = 0;
  for (;;) {
    taken[k] = true;
    for (int i = runs.start[k]; i <= runs.end[k]; ++i) out[o++] = cells[i];
    while (next_in_order < runs.count && taken[next_in_order]) ++next_in_order;
    if (next_in_order == runs.count) break;
    const int last = cells[runs.end[k]];
    int below = -1;
    if (last % kStride + 1 < width && last / kStride + 1 < Screen::kRows) {
      const int left = run_starting_at(cells, runs, last + kStride);  // LF and BS away
      if (left >= 0 && !taken[left]) below = left;
    }
    const bool below_is_shorter =
        below >= 0 && reach_cost(last, cells[runs.start[next_in_order]]) > 2;
    k = below_is_shorter ? below : next_in_order;
  }
  for (int i = 0; i < n; ++i) cells[i] = out[i];
}

}  // namespace

bool colour_order(const Screen& s, const int* in, int n, int width, bool lf_keeps_column,
                  int* out) {
  const uint8_t* attrs = &s.attr[0][0];
  // Each colour's rank in the order the colours first appear, and where its
  // cells start in `out`.
  int rank[256], start[257] = {};
  for (int& r : rank) r = -1;
  int colours = 0;
  for (int i = 0; i < n; ++i) {
    int& r = rank[attrs[in[i]]];
    if (r < 0) r = colours++;
    ++start[r + 1];
  }
  if (colours < 2) return false;
  for (int r = 0; r < colours; ++r) start[r + 1] += start[r];
  int next[257];
  for (int r = 0; r <= colours; ++r) next[r] = start[r];
  for (int i = 0; i < n; ++i) out[next[rank[attrs[in[i]]]]++] = in[i];
  if (lf_keeps_column)
    for (int r = 0; r < colours; ++r) chain(out + start[r], start[r + 1] - start[r], width);
  return true;
}

}  // namespace pc
