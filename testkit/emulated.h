// A program built for another machine, run by an emulator on a
// pseudo-terminal and compared with the model as the program built here is:
// the aarch64 program under qemu-aarch64, verbos.exe under Wine. A build
// asks for these tests by naming the program (its CMake option): there a
// missing emulator or program fails them. A build that names none skips
// them.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testkit/pty_helpers.h"
#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

namespace testkit {

// How an emulated program is run, and how closely its terminal shows the
// model.
struct Emulation {
  std::string runner;            // the emulator
  std::string program;           // the program it runs
  std::vector<std::string> env;  // "NAME=value", for the emulator
  std::string program_option;    // the CMake option that names the program
  int start_ms;                  // the first screen may take this long
  int step_ms;                   // each later change of screen this long
  Tolerance tolerance;
};

class EmulatedProgram : public testing::Test {
 protected:
  explicit EmulatedProgram(Emulation e) : e_(std::move(e)) {}

  void SetUp() override {
    if (e_.program.empty())
      GTEST_SKIP() << "no program asked for: configure with -D" << e_.program_option << "=path";
    if (access(e_.runner.c_str(), X_OK) != 0)
      FAIL() << "no emulator at '" << e_.runner << "' to run " << e_.program;
    if (access(e_.program.c_str(), R_OK) != 0)
      FAIL() << "no program at '" << e_.program << "' (" << e_.program_option << ")";
  }

  PtyOptions options(int cols = 80) const {
    PtyOptions o;
    o.binary = e_.runner;
    o.args = {e_.program};
    o.cols = cols;
    o.env = e_.env;
    return o;
  }
  int step_ms() const { return e_.step_ms; }

  testing::AssertionResult comes_to_show(PtySession& p, const pc::Screen& model) const {
    return testkit::comes_to_show(p, model, e_.tolerance, e_.step_ms);
  }
  testing::AssertionResult comes_to_show_drill(PtySession& p, std::string_view codes, long since,
                                               long* seed = nullptr) const {
    return testkit::comes_to_show_drill(p, codes, since, seed, e_.tolerance, e_.step_ms);
  }

  // The menu shows, and the terminal has been set to raw mode: Wine's
  // console does so only after the program's first output, and keys typed
  // before that are echoed and read a line at a time.
  testing::AssertionResult starts(PtySession& p) const {
    testing::AssertionResult shown =
        testkit::comes_to_show(p, model_after(""), e_.tolerance, e_.start_ms);
    if (!shown) return shown;
    if (!p.wait_until([&](const VtermScreen&) { return !(p.termios_now().c_lflag & ECHO); }))
      return testing::AssertionFailure() << "the terminal still echoes";
    return testing::AssertionSuccess();
  }

  // Once the ending key is sent: status 0, and the terminal as the shell
  // needs it. Wine's console may leave the last background set, so there
  // the window is checked by characters alone.
  testing::AssertionResult ends(PtySession& p) const {
    const std::optional<int> status = p.wait_exit(e_.step_ms);
    p.settle();
    if (e_.tolerance == Tolerance::kExact) return ended_and_restored(p, status);
    if (testing::AssertionResult exit = exited_with(status, 0); !exit) return exit;
    if (!cleared_text(p.screen())) return testing::AssertionFailure() << p.screen().dump();
    return testing::AssertionSuccess();
  }

 private:
  // The window as the ending leaves it: blank, the cursor at the top left.
  static bool cleared_text(const VtermScreen& s) {
    for (int row = 1; row <= s.rows(); ++row)
      if (s.row_text(row) != std::string(s.cols(), ' ')) return false;
    return s.cursor_col() == 1 && s.cursor_row() == 1;
  }

  Emulation e_;
};

}  // namespace testkit
