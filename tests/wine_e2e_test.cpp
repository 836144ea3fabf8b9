// The Windows program (verbos.exe) run by Wine on a pseudo-terminal: Wine's
// console turns the cells the program writes into terminal output, which
// libvterm reads back, and the terminal's keys into console key events.
// Skipped in a build that names no .exe (VERBOS_WINDOWS_EXE); failed where
// it names one and Wine or the .exe is missing.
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

#include <ctime>
#include <string>

#include "testkit/emulated.h"
#include "testkit/key_codes.h"
#include "testkit/pty_helpers.h"
#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

namespace testkit {
namespace {

class Wine : public EmulatedProgram {
 protected:
  Wine()
      : EmulatedProgram({.runner = VERBOS_WINE,
                         .program = VERBOS_WINDOWS_EXE,
                         // Wine writes the terminal in the character set of its locale.
                         .env = {"WINEDEBUG=-all", "WINEPREFIX=" VERBOS_WINE_PREFIX,
                                 "HOME=" VERBOS_WINE_PREFIX, "LANG=C.UTF-8"},
                         .program_option = "VERBOS_WINDOWS_EXE",
                         // Wine's first start in a fresh prefix sets the prefix up first.
                         .start_ms = 60000,
                         .step_ms = 10000,
                         .tolerance = Tolerance::kWine}) {}
};

TEST_F(Wine, MenuShowsAndBlinksAndFEnds) {
  PtySession p(options());
  ASSERT_TRUE(starts(p));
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
  EXPECT_TRUE(ends(p));
}

TEST_F(Wine, WholeDrillToItsExitStatus) {
  PtySession p(options());
  ASSERT_TRUE(starts(p));
  const long since = std::time(nullptr);
  p.send("3");
  // The first answer gets "ñx", Left arrow (which erases the x), Escape
  // (which Wine reports with no character, and the answer keeps as ←) and
  // Enter; every other answer is left empty. ñ comes as the terminal sends
  // it, in UTF-8, and reaches the program as the code page's byte.
  std::string codes = "3\xA4x" + testkit::script(pc::NamedKey::kLeft) + "\x1b\r";
  p.send("\xC3\xB1x\x1b[D");
  p.send("\x1b");
  // Escape alone only once nothing follows it for a while.
  ASSERT_TRUE(p.wait_until(
      [](const VtermScreen& s) { return s.row_u32(2).find(U"ñ←") != std::u32string::npos; },
      step_ms()))
      << p.screen().dump();
  p.send("\r");
  ASSERT_TRUE(comes_to_show_drill(p, codes, since));
  p.send(std::string(29, '\r'));
  codes += std::string(29, '\r');
  ASSERT_TRUE(comes_to_show_drill(p, codes, since));
  EXPECT_TRUE(p.wait_text(35, 23, "Fallos = 30")) << p.screen().dump();
  p.send("F");
  EXPECT_TRUE(ends(p));
}

// A terminal of 60 columns: the menu's 40 columns fit, at the top left; the
// drill's 80 do not, and the notice asks for them until the menu is back.
TEST_F(Wine, FortyColumnsFitWhereEightyAskForMore) {
  PtySession p(options(60));
  ASSERT_TRUE(starts(p));
  p.send("2");
  EXPECT_TRUE(p.wait_text(1, 1, "Ventana pequeña: amplíela a 80 x 25", step_ms()))
      << p.screen().dump();
  p.send(std::string(30, '\r') + "M");
  EXPECT_TRUE(comes_to_show(p, model_after("2" + std::string(30, '\r') + "M")));
}

}  // namespace
}  // namespace testkit
