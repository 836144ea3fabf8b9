// The key loop between drills, run on the screen model with scripted keys.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "control/programa.h"
#include "testkit/golden.h"
#include "testkit/key_codes.h"
#include "testkit/script_host.h"
#include "verbs/levels.h"

namespace {

using pc::NamedKey;
using testkit::ended;
using testkit::ext;
using testkit::Fresh;
using testkit::Held;
using testkit::kStillWaiting;
using testkit::row_bytes;
using testkit::script;

// Ten questions with three asked fields each take 30 Enters, and every empty answer counts as
// wrong, so a drill fed this ends with 30 faults.
const std::string kEmptyDrill(30, '\r');

// Both the text mode and the cursor cell are compared, because the menu waits for its key at
// column 20 of row 23.
bool on_menu(const pc::Screen& s) {
  return s.mode == 1 && s.x == 20 && s.y == 23;
}
// Row 23 stays blank until the count is written there, which tells a new drill from a finished
// one. The column is left open: when the infinitive is the form shown, the first field asked
// starts at column 21, not 1.
bool drill_waiting_first_field(const pc::Screen& s) {
  return s.mode == 3 && s.y == 2 && row_bytes(s, 23) == std::string(80, ' ');
}
// Holds only after a drill answered wholly wrong, as kEmptyDrill does, since the count itself is
// compared.
bool drill_finished(const pc::Screen& s) {
  return s.mode == 3 && s.x == 40 && s.y == 24 && row_bytes(s, 23, 35, 11) == "Fallos = 30";
}
// The model as the program's ending leaves it: blank in light grey, the
// cursor at the top left.
bool ending_screen(const pc::Screen& s) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      if (s.ch[r][c] != ' ' || s.attr[r][c] != 0x07) return false;
  return s.mode == 3 && s.x == 1 && s.y == 1 && s.current == 0x07;
}

TEST(Loop, StartsOnTheMenu) {
  Fresh f;
  EXPECT_EQ(f.run(""), kStillWaiting);
  EXPECT_TRUE(on_menu(f.screen()));
  testkit::expect_golden(f.screen(), "menu.golden");
}

// An extended key arrives as a 0 and then a second code. The loop drops the 0 and takes the second
// code as a plain key: Right arrow gives 77, which is M, and F9 gives 67, which is C.
TEST(Loop, KeysAfterADrill) {
  struct Case {
    const char* what;
    std::string keys;  // typed after the first drill of level 3
    testkit::Stop stop;
    bool (*shows)(const pc::Screen&);
  } cases[] = {
      {"F ends", "F", ended(0), ending_screen},
      {"f ends", "f", ended(0), ending_screen},
      {"C starts another drill", "C", kStillWaiting, drill_waiting_first_field},
      {"c starts another drill", "c", kStillWaiting, drill_waiting_first_field},
      {"M goes to the menu", "M", kStillWaiting, on_menu},
      {"m goes to the menu", "m", kStillWaiting, on_menu},
      {"other keys are dropped", "x\r\x1b 19q\x03\x1a\b\t", kStillWaiting, drill_finished},
      {"extended keys that mean nothing",
       script(testkit::keys(
           {ext(NamedKey::kUp), ext(NamedKey::kF1), ext(NamedKey::kDown), ext(NamedKey::kHome)})),
       kStillWaiting, drill_finished},
      {"Right arrow acts as M", script(NamedKey::kRight), kStillWaiting, on_menu},
      {"Alt+F6 acts as M", script(NamedKey::kF6, Held::kAlt), kStillWaiting, on_menu},
      {"F9 acts as C", script(NamedKey::kF9), kStillWaiting, drill_waiting_first_field},
      {"Ctrl+F6 acts as C", script(NamedKey::kF6, Held::kCtrl), kStillWaiting,
       drill_waiting_first_field},
      {"second code 70 acts as F", script({pc::Key::extended_key(70)}), ended(0), ending_screen},
      {"Ctrl+F9 acts as F", script(NamedKey::kF9, Held::kCtrl), ended(0), ending_screen},
      {"dropped keys, then F", "zz9F", ended(0), ending_screen},
      {"C, a whole drill, then F", "C" + kEmptyDrill + "F", ended(0), ending_screen},
      {"M, level 3 again, a drill, then F", "M3" + kEmptyDrill + "F", ended(0), ending_screen},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fresh f;
    // The leading 3 answers the menu, the Enters use up the drill, and only then do the case's
    // keys reach the loop.
    EXPECT_EQ(f.run("3" + kEmptyDrill + k.keys), k.stop);
    EXPECT_TRUE(k.shows(f.screen())) << testkit::picture(f.screen());
    // Each ending case has its F last, so a leftover key would mean the program stopped too early.
    EXPECT_EQ(f.host.pending(), 0u);
  }
}

TEST(Loop, DroppedKeysLeaveTheFinalScreenAsItWas) {
  Fresh f;
  std::string before;
  // Called whenever the script runs dry. The first call saves the finished screen and types the
  // keys to be dropped; the second types nothing, so the run stops still waiting.
  f.host.on_empty = [&](testkit::ScriptHost& h, const pc::Screen& s) {
    if (!before.empty()) return;
    before = testkit::picture(s);
    h.type("ab \r\x1b\x03" + script(NamedKey::kUp));
  };
  EXPECT_EQ(f.run("2" + kEmptyDrill), kStillWaiting);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(testkit::picture(f.screen()), before);
}

TEST(Loop, ADrillReadsNoKeyAfterItsLastAnswer) {
  // The C right after the thirtieth Enter must reach the loop: the drill
  // that follows shows its set-up, not the finished screen.
  Fresh f;
  EXPECT_EQ(f.run("4" + kEmptyDrill + "C"), kStillWaiting);
  EXPECT_TRUE(drill_waiting_first_field(f.screen()));
}

TEST(Loop, CKeepsTheLevelAndItsLabel) {
  Fresh f;
  EXPECT_EQ(f.run("1" + kEmptyDrill + "C"), kStillWaiting);
  // Byte A7 is the ordinal sign in code page 437, one cell wide, so the label fills 14 columns.
  EXPECT_EQ(row_bytes(f.screen(), 24, 33, 14), "1\xA7 de 1\xA7 Ciclo");
  EXPECT_EQ(filas, 33);
}

TEST(Loop, FAndCtrlCInsideADrillAreAnswerCharacters) {
  Fresh f;
  EXPECT_EQ(f.run("1F\x03"), kStillWaiting);
  const pc::Screen& s = f.screen();
  EXPECT_EQ(s.mode, 3);
  // The cursor counts from 1 and the arrays from 0: with two characters echoed from column 1 it
  // stands at 3, so F is at index 0.
  EXPECT_EQ(s.ch[s.y - 1][s.x - 3], 'F');
  EXPECT_EQ(s.ch[s.y - 1][s.x - 2], 0x03);  // shown as its glyph, stored as typed
}

// Here M leads back to the menu first, so the F is read by the menu and not by the loop after a
// drill.
TEST(Loop, FFromTheMenuAfterADrill) {
  Fresh f;
  EXPECT_EQ(f.run("2" + kEmptyDrill + "MF"), ended(0));
  EXPECT_TRUE(ending_screen(f.screen()));
}

}  // namespace
