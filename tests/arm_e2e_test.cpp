// The 64-bit ARM program (cross-built: VERBOS_ARM_BINARY) run by Debian's
// user-mode emulator, qemu-aarch64, on a pseudo-terminal: what the terminal
// shows is compared cell by cell with the model run here, as for the
// program built for this machine. Skipped in a build that names no
// program; failed where it names one and qemu or the program is missing. A
// dynamic program finds its libraries under QEMU_LD_PREFIX, the cross
// sysroot; a static one needs none.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "testkit/emulated.h"
#include "testkit/pty_helpers.h"
#include "testkit/pty_session.h"

namespace testkit {
namespace {

class Arm : public EmulatedProgram {
 protected:
  Arm()
      : EmulatedProgram({.runner = VERBOS_QEMU_AARCH64,
                         .program = VERBOS_ARM_BINARY,
                         .env = {"QEMU_LD_PREFIX=" VERBOS_ARM_SYSROOT},
                         .program_option = "VERBOS_ARM_BINARY",
                         // The emulator translates the program before it runs it.
                         .start_ms = 20000,
                         .step_ms = PtySession::kDefaultWaitMs,
                         .tolerance = Tolerance::kExact}) {}
};

TEST_F(Arm, MenuShowsAndFEnds) {
  PtySession p(options());
  ASSERT_TRUE(starts(p));
  // Keys the menu does not know are passed over; then F ends.
  p.send("x\x1b[A");
  p.send("F");
  EXPECT_TRUE(ends(p));
}

// A whole drill on each level: thirty empty answers, each marked wrong with
// its right form under it, the error count, then F and status 0.
class ArmLevel : public Arm, public testing::WithParamInterface<char> {};

TEST_P(ArmLevel, WholeDrillToItsExitStatus) {
  PtySession p(options());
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
  EXPECT_TRUE(ends(p));
}

INSTANTIATE_TEST_SUITE_P(ArmLevels, ArmLevel, testing::Values('1', '2', '3', '4'),
                         [](const testing::TestParamInfo<char>& info) {
                           return std::string("Level") + info.param;
                         });

}  // namespace
}  // namespace testkit
