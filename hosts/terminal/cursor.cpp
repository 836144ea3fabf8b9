#include "hosts/terminal/cursor.h"

namespace pc {

namespace {

// The ways down or up, each then followed by a way across from the column
// it leaves. A bare LF keeps the column (no output processing), CR LF goes
// to column 1; a few LFs or BSs are shorter than a sequence.
enum class Way { kAbsolute, kStay, kCud, kCuu, kLfs, kCrLfs, kCr };

struct Choice {
  Way way;
  int length;
};

int digits(int n) {
  return n < 10 ? 1 : n < 100 ? 2 : 3;
}

// ESC [ r ; c H, where row 1 and column 1 are left out.
int absolute_length(int col, int row) {
  return 3 + (row != 1 || col != 1 ? digits(row) : 0) + (col != 1 ? 1 + digits(col) : 0);
}

int across_length(int from, int to) {
  if (to > from) return relative_length(to - from);
  if (to < from) return from - to <= 3 ? from - to : relative_length(from - to);
  return 0;
}

// The column that a way down or up leaves the cursor in.
int column_after(Way way, int from, bool lf_keeps_column) {
  return way == Way::kCrLfs || way == Way::kCr || (way == Way::kLfs && !lf_keeps_column) ? 1 : from;
}

// The shortest way from `from`; the first of equal length.
Choice cheapest(const Cursor& from, int col, int row, bool lf_keeps_column) {
  Choice best{Way::kAbsolute, absolute_length(col, row)};
  if (from.row == Cursor::kUnknown) return best;
  auto consider = [&](Way way, int length) {
    length += across_length(column_after(way, from.col, lf_keeps_column), col);
    if (length < best.length) best = {way, length};
  };
  const int down = row - from.row;
  if (down == 0) consider(Way::kStay, 0);
  if (down == 0 && col < from.col) consider(Way::kCr, 1);
  if (down > 0) consider(Way::kCud, relative_length(down));
  if (down > 0 && down <= 3) {
    consider(Way::kLfs, down);
    consider(Way::kCrLfs, down + 1);
  }
  if (down < 0) consider(Way::kCuu, relative_length(-down));
  return best;
}

void relative(int n, char dir, std::string& out) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += dir;
}

void absolute(int col, int row, std::string& out) {
  out += "\x1b[";
  if (row != 1 || col != 1) out += std::to_string(row);
  if (col != 1) {
    out += ';';
    out += std::to_string(col);
  }
  out += 'H';
}

void vertical(Way way, int down, std::string& out) {
  switch (way) {
    case Way::kAbsolute:
    case Way::kStay: break;
    case Way::kCud: relative(down, 'B', out); break;
    case Way::kCuu: relative(-down, 'A', out); break;
    case Way::kCrLfs: out += '\r'; [[fallthrough]];
    case Way::kLfs: out.append(down, '\n'); break;
    case Way::kCr: out += '\r'; break;
  }
}

void across(int from, int to, std::string& out) {
  if (to > from)
    relative(to - from, 'C', out);
  else if (to < from && from - to <= 3)
    out.append(from - to, '\b');
  else if (to < from)
    relative(from - to, 'D', out);
}

}  // namespace

int relative_length(int n) {
  return 3 + (n != 1 ? digits(n) : 0);
}

void move_cursor(Cursor& cursor, int col, int row, bool lf_keeps_column, std::string& out) {
  if (col == cursor.col && row == cursor.row) return;
  const Way way = cheapest(cursor, col, row, lf_keeps_column).way;
  if (way == Way::kAbsolute) {
    absolute(col, row, out);
  } else {
    vertical(way, row - cursor.row, out);
    across(column_after(way, cursor.col, lf_keeps_column), col, out);
  }
  cursor = {col, row};
}

}  // namespace pc
