// The 64-bit ARM program (cross-built: VERBOS_ARM_BINARY) run by Debian's
// user-mode emulator, qemu-aarch64, on a pseudo-terminal: what the terminal
// shows is compared cell by cell with the model run here, as for the
// program built for this machine. Skipped unless qemu and the program are
// there. A dynamic program finds its libraries under QEMU_LD_PREFIX, the
// cross sysroot; a static one needs none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "testkit/pty_helpers.h"
#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

namespace testkit {
namespace {

// The emulator translates the program before it runs it.
constexpr int kStartMs = 20000;

class Arm : public testing::Test {
 protected:
  void SetUp() override {
    if (access(VERBOS_QEMU_AARCH64, X_OK) != 0)
      GTEST_SKIP() << "no qemu-aarch64 at '" << VERBOS_QEMU_AARCH64 << "'";
    if (access(VERBOS_ARM_BINARY, R_OK) != 0)
      GTEST_SKIP() << "no aarch64 program: configure with -DVERBOS_ARM_BINARY=path";
  }

  static PtyOptions on_qemu() {
    PtyOptions o;
    o.binary = VERBOS_QEMU_AARCH64;
    o.args = {VERBOS_ARM_BINARY};
    o.env = {"QEMU_LD_PREFIX=" VERBOS_ARM_SYSROOT};
    return o;
  }
};

// The first screen, within the emulator's start-up.
testing::AssertionResult starts(PtySession& p) {
  p.wait_until([](const VtermScreen& s) { return static_cast<bool>(shows(s, model_after(""))); },
               kStartMs);
  return shows(p.screen(), model_after(""));
}

TEST_F(Arm, MenuShowsAndFEnds) {
  PtySession p(on_qemu());
  ASSERT_TRUE(starts(p));
  // Keys the menu does not know are passed over; then F ends.
  p.send("x\x1b[A");
  p.send("F");
  const auto status = p.wait_exit();
  p.settle();
  EXPECT_TRUE(ended_cleanly(p, status));
}

// A whole drill on each level: thirty empty answers, each marked wrong with
// its right form under it, the error count, then F and status 0.
class ArmLevel : public Arm, public testing::WithParamInterface<char> {};

TEST_P(ArmLevel, WholeDrillToItsExitStatus) {
  PtySession p(on_qemu());
  ASSERT_TRUE(starts(p));
  const long since = std::time(nullptr);
  const std::string level(1, GetParam());
  p.send(level);
  long seed = 0;
  ASSERT_TRUE(comes_to_show_drill(p, level, since, &seed));
  p.send(kEmptyAnswers);
  ASSERT_TRUE(comes_to_show_drill(p, level + kEmptyAnswers, seed));
  EXPECT_EQ(error_count(p.screen()), 30) << p.screen().dump();
  wait_for_final_screen(p);
  p.send("F");
  const auto status = p.wait_exit();
  p.settle();
  EXPECT_TRUE(ended_cleanly(p, status));
}

INSTANTIATE_TEST_SUITE_P(ArmLevels, ArmLevel, testing::Values('1', '2', '3', '4'),
                         [](const testing::TestParamInfo<char>& info) {
                           return std::string("Level") + info.param;
                         });

}  // namespace
}  // namespace testkit
