// What the screens may cost in bytes on an 80 x 25 xterm, written once for
// the test that fails past them (tests/budget_test.cpp) and the benchmark
// that shows them as its targets (bench/).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testkit::budget {

inline constexpr size_t kMenu = 1400;          // start until the menu waits
inline constexpr size_t kDrillSetup = 200;     // a level's key until the drill waits
inline constexpr size_t kCorrection = 30;      // Enter on a wrong answer
inline constexpr size_t kEmptyAnswers = 1100;  // thirty empty answers
inline constexpr size_t kEnding = 20;          // 'F' until the program has ended

// An echo is the character and at most one colour change before it: the
// cursor is already where the character goes, so nothing else is needed.
inline bool char_and_one_sgr(const std::string& b, char ch) {
  if (b.empty() || b.back() != ch) return false;
  std::string_view pre(b.data(), b.size() - 1);
  if (pre.empty()) return true;
  if (pre.size() < 3 || pre.substr(0, 2) != "\x1b[" || pre.back() != 'm') return false;
  return pre.substr(2, pre.size() - 3).find_first_not_of("0123456789;") == std::string::npos;
}

}  // namespace testkit::budget
