// The Windows program (verbos.exe) run by Wine on a pseudo-terminal: Wine's
// console turns the cells the program writes into terminal output, which
// libvterm reads back, and the terminal's keys into console key events.
// Skipped unless Wine and the .exe (VERBOS_WINDOWS_EXE) are there.
//
// What Wine's console cannot show, and so is not checked here: a resize
// while the program runs (it keeps the size the terminal had at start), and
// the colours of cells in attribute 7, light grey on black. Wine writes that
// attribute as the terminal's default colours, and after a cell with a
// light grey foreground on another background it sends no change at all, so
// such a cell shows that other background. Every cell beyond the screen is
// in attribute 7, the console's own colours, and so is the cleared window
// the program leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "control/programa.h"
#include "screens/chance.h"
#include "testkit/pty_helpers.h"
#include "testkit/pty_session.h"
#include "testkit/script_host.h"
#include "testkit/vterm_screen.h"

namespace testkit {
namespace {

// Wine's first start in a fresh prefix sets the prefix up first.
constexpr int kStartMs = 60000;
constexpr int kStepMs = 10000;

testing::AssertionResult wine_comes_to_show(PtySession& p, const pc::Screen& model,
                                            int timeout_ms = kStepMs) {
  return comes_to_show(p, model, Tolerance::kWine, timeout_ms);
}

// A drill seeds itself from the clock: the model is tried with every second
// from `since` (read before the key that started the drill) to now.
testing::AssertionResult wine_comes_to_show_drill(PtySession& p, std::string_view codes,
                                                  long since) {
  return comes_to_show_drill(p, codes, since, nullptr, Tolerance::kWine, kStepMs);
}

// The window as the ending leaves it: blank, the cursor at the top left;
// by characters alone, as Wine may leave the last background set.
bool cleared_text(const VtermScreen& s) {
  for (int row = 1; row <= s.rows(); ++row)
    if (s.row_text(row) != std::string(s.cols(), ' ')) return false;
  return s.cursor_col() == 1 && s.cursor_row() == 1;
}

// The first screen shows, and Wine's console has set the terminal to raw
// mode: it does so only after the program's first output, and keys typed
// before that are echoed and read a line at a time.
testing::AssertionResult starts(PtySession& p, const pc::Screen& first) {
  testing::AssertionResult shown = wine_comes_to_show(p, first, kStartMs);
  if (!shown) return shown;
  if (!p.wait_until([&](const VtermScreen&) { return !(p.termios_now().c_lflag & ECHO); }))
    return testing::AssertionFailure() << "the terminal still echoes";
  return testing::AssertionSuccess();
}

class Wine : public testing::Test {
 protected:
  void SetUp() override {
    if (access(VERBOS_WINE, X_OK) != 0) GTEST_SKIP() << "no Wine at '" << VERBOS_WINE << "'";
    if (access(VERBOS_WINDOWS_EXE, R_OK) != 0)
      GTEST_SKIP() << "no verbos.exe: configure with -DVERBOS_WINDOWS_EXE=path";
  }

  static PtyOptions on_wine(int cols = 80) {
    PtyOptions o;
    o.binary = VERBOS_WINE;
    o.args = {VERBOS_WINDOWS_EXE};
    o.cols = cols;
    // Wine writes the terminal in the character set of its locale.
    o.env = {"WINEDEBUG=-all", "WINEPREFIX=" VERBOS_WINE_PREFIX, "HOME=" VERBOS_WINE_PREFIX,
             "LANG=C.UTF-8"};
    return o;
  }
};

TEST_F(Wine, MenuShowsAndBlinksAndFEnds) {
  PtySession p(on_wine());
  ASSERT_TRUE(starts(p, model_after("")));
  // " Elige una opción " blinks: the console has no blinking attribute, so
  // the program hides and shows it on its own.
  auto prompt = [](const VtermScreen& s) { return s.row_u32(22).substr(11, 18); };
  EXPECT_TRUE(p.wait_until([&](const VtermScreen& s) {
    return prompt(s) == std::u32string(18, U' ');
  })) << p.screen().dump();
  EXPECT_TRUE(p.wait_until([&](const VtermScreen& s) {
    return prompt(s) == U" Elige una opción ";
  })) << p.screen().dump();
  // Keys the menu does not know are passed over; a lower-case f ends too.
  p.send("x\x1b[A");
  p.send("f");
  EXPECT_TRUE(exited_with(p.wait_exit(kStepMs), 0));
  p.settle();
  EXPECT_TRUE(cleared_text(p.screen())) << p.screen().dump();
}

TEST_F(Wine, WholeDrillToItsExitStatus) {
  PtySession p(on_wine());
  ASSERT_TRUE(starts(p, model_after("")));
  const long since = std::time(nullptr);
  p.send("3");
  // The first answer gets "ñx", Left arrow (which erases the x), Escape
  // (which Wine reports with no character, and the answer keeps as ←) and
  // Enter; every other answer is left empty. ñ comes as the terminal sends
  // it, in UTF-8, and reaches the program as the code page's byte.
  std::string codes("3\xA4x\0K\x1b\r", 7);
  p.send("\xC3\xB1x\x1b[D");
  p.send("\x1b");
  // Escape alone only once nothing follows it for a while.
  ASSERT_TRUE(p.wait_until(
      [](const VtermScreen& s) { return s.row_u32(2).find(U"ñ←") != std::u32string::npos; },
      kStepMs))
      << p.screen().dump();
  p.send("\r");
  ASSERT_TRUE(wine_comes_to_show_drill(p, codes, since));
  p.send(std::string(29, '\r'));
  codes += std::string(29, '\r');
  ASSERT_TRUE(wine_comes_to_show_drill(p, codes, since));
  EXPECT_TRUE(p.wait_text(35, 23, "Fallos = 30")) << p.screen().dump();
  p.send("F");
  EXPECT_TRUE(exited_with(p.wait_exit(kStepMs), 0));
  p.settle();
  EXPECT_TRUE(cleared_text(p.screen())) << p.screen().dump();
}

// A terminal of 60 columns: the menu's 40 columns fit, at the top left; the
// drill's 80 do not, and the notice asks for them until the menu is back.
TEST_F(Wine, FortyColumnsFitWhereEightyAskForMore) {
  PtySession p(on_wine(60));
  ASSERT_TRUE(starts(p, model_after("")));
  p.send("2");
  EXPECT_TRUE(p.wait_text(1, 1, "Ventana pequeña: amplíela a 80 x 25", kStepMs))
      << p.screen().dump();
  p.send(std::string(30, '\r') + "M");
  EXPECT_TRUE(wine_comes_to_show(p, model_after("2" + std::string(30, '\r') + "M")));
}

}  // namespace
}  // namespace testkit
