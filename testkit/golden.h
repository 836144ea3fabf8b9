// Golden pictures of the model screen: the rows of characters as UTF-8, a
// blank line, then the rows of attributes in hex, two digits a cell. The
// files under tests/data are reviewed by eye once; a change to any cell then
// fails with both pictures in the message.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"

namespace testkit {

inline std::string picture(const pc::Screen& s) {
  std::string out;
  for (int r = 0; r < pc::Screen::kRows; ++r) {
    for (int c = 0; c < s.cols; ++c) pc::append_cp437_utf8(out, s.ch[r][c]);
    out += '\n';
  }
  out += '\n';
  for (int r = 0; r < pc::Screen::kRows; ++r) {
    for (int c = 0; c < s.cols; ++c) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", s.attr[r][c]);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

// Compares the screen with tests/data/<name>. With VERBOS_UPDATE_GOLDEN set
// in the environment the file is written instead, to be reviewed by eye.
inline void expect_golden(const pc::Screen& s, const std::string& name) {
  const std::string path = std::string(VERBOS_TESTDATA) + "/" + name;
  const std::string got = picture(s);
  if (std::getenv("VERBOS_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden picture " << path << "; the screen is:\n" << got;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "screen differs from " << path;
}

}  // namespace testkit
