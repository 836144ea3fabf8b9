// The Windows console layer's pure parts: key events into PC key codes, and
// the screen model into console cells. The events are those real Windows
// produces, layouts and dead keys included, which no emulator can type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/screen.h"
#include "hosts/windows/keys.h"
#include "hosts/windows/render.h"
#include "testkit/key_codes.h"

namespace {

using namespace pc::winkey;
using testkit::alt;
using testkit::ext;
using testkit::Held;
using testkit::Keys;
using testkit::keys;
using Named = pc::NamedKey;

// Virtual keys that only the tests need: the Spanish layout's dead acute
// accent, a key with no PC code, and F13.
constexpr uint16_t kOem7 = 0xDE;
constexpr uint16_t kPause = 0x13;
constexpr uint16_t kF13 = 0x7C;

// The braces follow the member order of WinKeyEvent: down flag, repeat count, virtual key,
// character, control-key state. The parameters stand in another order, which lets a case leave off
// the state and the repeat count. A member added or moved there has to be followed here and in
// up().
pc::WinKeyEvent down(uint16_t vk, char16_t ch, uint32_t state = 0, uint16_t repeat = 1) {
  return {true, repeat, vk, ch, state};
}
// A release keeps its virtual key and may still carry a character, so a test can show that the
// down flag, not the character, decides whether a key is typed.
pc::WinKeyEvent up(uint16_t vk, char16_t ch, uint32_t state = 0) {
  return {false, 1, vk, ch, state};
}

// One list collects the codes of the whole sequence, so a comparison covers their order as well as
// their values, and a stray code from a release or a modifier shows up as an extra element. The
// local keys hides testkit's keys() inside this function.
Keys keys_of(const std::vector<pc::WinKeyEvent>& events) {
  Keys keys;
  for (const auto& e : events) pc::win_keys(e, keys);
  return keys;
}

// The rows pin down which rule wins when several could apply. Alt with m gives the extended code,
// and so does Alt+Shift+M, but Alt+ñ falls back to the typed byte 0xA4. Right Alt with Left Ctrl
// is AltGr and types its character, while Right Alt alone counts as Alt. AltGr+E must give an
// empty list: the euro sign has no byte in the code page, and the key must not turn into Alt+E
// instead.
TEST(WinKeys, OneKeyDown) {
  struct Case {
    const char* name;
    pc::WinKeyEvent event;
    Keys want;
  } cases[] = {
      {"a", down('A', u'a'), {'a'}},
      {"Shift+a", down('A', u'A', kShift), {'A'}},
      {"Caps Lock a", down('A', u'A', kCapsLock), {'A'}},
      {"Enter", down(kReturn, u'\r'), {pc::code::kEnter}},
      {"keypad Enter", down(kReturn, u'\r', kEnhanced | kNumLock), {pc::code::kEnter}},
      {"Tab", down(kTab, u'\t'), {pc::code::kTab}},
      {"Shift+Tab", down(kTab, u'\t', kShift), ext(Named::kShiftTab)},
      {"Backspace", down(kBack, 8), {pc::code::kBackspace}},
      {"Ctrl+Backspace", down(kBack, 127, kLeftCtrl), {pc::code::kBackspace}},
      {"Escape without a character", down(kEscape, 0), {pc::code::kEscape}},
      {"Escape with its character", down(kEscape, 27), {pc::code::kEscape}},
      {"Ctrl+C", down('C', 3, kLeftCtrl), {3}},
      {"Ctrl+A", down('A', 1, kRightCtrl), {1}},
      {"Shift+1 on a Spanish layout", down('1', u'!', kShift), {'!'}},
      // ñ has a key of its own on a Spanish layout.
      {"ñ", down(kOem3, u'ñ'), {0xA4}},
      {"Shift+ñ", down(kOem3, u'Ñ', kShift), {0xA5}},
      {"Alt+ñ", down(kOem3, u'ñ', kLeftAlt), {0xA4}},
      // AltGr arrives as Right Alt and Left Ctrl together.
      {"AltGr+2 on a Spanish layout", down('2', u'@', kRightAlt | kLeftCtrl), {'@'}},
      {"AltGr+E, a character the code page lacks", down('E', u'€', kRightAlt | kLeftCtrl), {}},
      {"Alt+M", down('M', u'm', kLeftAlt), alt('m')},
      {"Alt+Shift+M", down('M', u'M', kLeftAlt | kShift), alt('m')},
      {"Right Alt+F where it is not AltGr", down('F', u'f', kRightAlt), alt('f')},
      {"Ctrl+Alt+M, no character", down('M', 0, kLeftCtrl | kLeftAlt), alt('m')},
      {"Alt+Q", down('Q', u'q', kLeftAlt), alt('q')},
      {"Alt+Z", down('Z', u'z', kLeftAlt), alt('z')},
      {"Alt+1", down('1', u'1', kLeftAlt), alt('1')},
      {"Alt+0", down('0', u'0', kLeftAlt), alt('0')},
      {"keypad 7, Num Lock on", down(kNumpad0 + 7, u'7', kNumLock), {'7'}},
      {"keypad 7, Num Lock off", down(kHome, 0), ext(Named::kHome)},
      {"grey Home", down(kHome, 0, kEnhanced), ext(Named::kHome)},
      // The code page's upper half is typed; its glyphs for control bytes
      // are not, or a ♪ would be Enter.
      {"á", down('A', u'á'), {0xA0}},
      {"Shift+¡: ¿", down(0xDD, u'¿', kShift), {0xA8}},
      {"♪", down('X', u'♪'), {}},
      {"no-break space", down(kSpace, 0x00A0), {}},
      {"half of a surrogate pair", down(0, 0xD83D), {}},
      {"dead accent", down(kOem7, 0), {}},
      {"Pause", down(kPause, 0), {}},
      {"F13", down(kF13, 0), {}},
  };
  // The braces around c.event make a sequence of one event, so these cases take the same path as
  // whole keystrokes.
  for (const auto& c : cases) EXPECT_EQ(keys_of({c.event}), c.want) << c.name;
}

TEST(WinKeys, ReleasesAndModifiersAloneGiveNothing) {
  // The releases of A and M carry a character, so looking at the character alone would type the
  // key a second time when it is let go. The modifier keys go down with their own state bit
  // already set, as in Left Ctrl pressed by itself, and that bit must not be taken for a
  // combination.
  const pc::WinKeyEvent events[] = {
      up('A', u'a'),
      up(kEscape, 0),
      up(kF1, 0),
      up('M', u'm', kLeftAlt),
      down(kShiftKey, 0, kShift),
      down(kControlKey, 0, kLeftCtrl),
      down(kControlKey, 0, kRightCtrl | kEnhanced),
      down(kMenuKey, 0, kLeftAlt),
      down(kMenuKey, 0, kRightAlt | kLeftCtrl | kEnhanced),
      down(kLeftShift, 0, kShift),
      down(kRightControl, 0, kRightCtrl),
      down(kLeftMenu, 0, kLeftAlt),
      down(kCapital, 0, kCapsLock),
      down(kNumLockKey, 0, kNumLock),
      down(kScrollKey, 0, kScrollLock),
      down(kLeftWin, 0, kEnhanced),
      down(kRightWin, 0, kEnhanced),
  };
  for (const auto& e : events) {
    // A new list per event, instead of one keys_of() call on the whole array, lets a failure name
    // the event that produced a code.
    Keys keys;
    pc::win_keys(e, keys);
    EXPECT_TRUE(keys.empty()) << "vk " << e.vk << (e.down ? " down" : " up");
  }
}

// Each extended key with each modifier: the PC code is read with Ctrl, Alt,
// Shift or none.
TEST(WinKeys, ExtendedKeysByModifier) {
  // The function keys are written as offsets from kF1, which relies on their virtual keys being
  // consecutive: F10 is kF1 + 9. The expected codes have no such regularity to lean on, so they
  // come from ext() by name.
  struct Case {
    const char* name;
    uint16_t vk;
    pc::NamedKey key;
  } cases[] = {
      {"F1", kF1, Named::kF1},
      {"F2", kF1 + 1, Named::kF2},
      {"F5", kF1 + 4, Named::kF5},
      {"F10", kF1 + 9, Named::kF10},
      {"F11", kF1 + 10, Named::kF11},
      {"F12", kF12, Named::kF12},
      {"Up", kUp, Named::kUp},
      {"Down", kDown, Named::kDown},
      {"Left", kLeft, Named::kLeft},
      {"Right", kRight, Named::kRight},
      {"Home", kHome, Named::kHome},
      {"End", kEnd, Named::kEnd},
      {"PgUp", kPrior, Named::kPgUp},
      {"PgDn", kNext, Named::kPgDn},
      {"Insert", kInsert, Named::kInsert},
      {"Delete", kDelete, Named::kDelete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The enhanced flag marks the grey keys and is missing on the keypad's. It is set in some of
    // these lines and left out in others, since it must not change the code.
    EXPECT_EQ(keys_of({down(c.vk, 0, kEnhanced)}), ext(c.key));
    EXPECT_EQ(keys_of({down(c.vk, 0, kShift)}), ext(c.key, Held::kShift));
    EXPECT_EQ(keys_of({down(c.vk, 0, kLeftCtrl)}), ext(c.key, Held::kCtrl));
    EXPECT_EQ(keys_of({down(c.vk, 0, kRightCtrl | kEnhanced)}), ext(c.key, Held::kCtrl));
    EXPECT_EQ(keys_of({down(c.vk, 0, kLeftAlt)}), ext(c.key, Held::kAlt));
    // Without Left Ctrl beside it, Right Alt is a plain Alt and must pick the Alt column.
    EXPECT_EQ(keys_of({down(c.vk, 0, kRightAlt)}), ext(c.key, Held::kAlt));
    // The PC has no column for two modifiers: Ctrl wins, then Alt.
    EXPECT_EQ(keys_of({down(c.vk, 0, kShift | kLeftCtrl | kLeftAlt)}), ext(c.key, Held::kCtrl));
    EXPECT_EQ(keys_of({down(c.vk, 0, kShift | kLeftAlt)}), ext(c.key, Held::kAlt));
    // Lock lights change nothing.
    EXPECT_EQ(keys_of({down(c.vk, 0, kNumLock | kCapsLock | kScrollLock)}), ext(c.key));
  }
}

TEST(WinKeys, RepeatCountTypesTheKeyThatOften) {
  EXPECT_EQ(keys_of({down('A', u'a', 0, 3)}), (Keys{'a', 'a', 'a'}));
  // An extended key is more than one byte, so the repeat has to copy the whole code: Alt+M twice
  // is 0, 50, 0, 50 and not 0, 0, 50, 50.
  EXPECT_EQ(keys_of({down(kRight, 0, kEnhanced, 2)}),
            keys({ext(Named::kRight), ext(Named::kRight)}));
  EXPECT_EQ(keys_of({down('M', u'm', kLeftAlt, 2)}), keys({alt('m'), alt('m')}));
  EXPECT_EQ(keys_of({down(kOem3, u'ñ', 0, 4)}), (Keys{0xA4, 0xA4, 0xA4, 0xA4}));
  EXPECT_EQ(keys_of({down('A', u'a', 0, 0)}), (Keys{'a'}));  // no count is once
  // A modifier held down repeats as well, and five times nothing must still be nothing.
  EXPECT_EQ(keys_of({down(kShiftKey, 0, kShift, 5)}), Keys{});
}

// Whole keystrokes as the console reports them, modifier and release events
// included.
TEST(WinKeys, KeystrokesAsTheConsoleReportsThem) {
  // Here the order of events matters. For the dead accent followed by a, four events must leave
  // the single byte 0xA0: the accent has no character of its own, the á arrives with the second
  // key down, and the release, which reports a plain a, adds nothing.
  struct Case {
    const char* name;
    std::vector<pc::WinKeyEvent> events;
    Keys want;
  } cases[] = {
      {"dead accent, then a: á",
       {down(kOem7, 0), up(kOem7, 0), down('A', u'á'), up('A', u'a')},
       {0xA0}},
      {"dead accent, then Shift+e: É",
       {down(kOem7, 0), up(kOem7, 0), down(kShiftKey, 0, kShift), down('E', u'É', kShift),
        up('E', u'E', kShift), up(kShiftKey, 0)},
       {0x90}},
      {"AltGr+2: @",
       {down(kControlKey, 0, kLeftCtrl), down(kMenuKey, 0, kRightAlt | kLeftCtrl | kEnhanced),
        down('2', u'@', kRightAlt | kLeftCtrl), up('2', u'@', kRightAlt | kLeftCtrl),
        up(kControlKey, 0, kRightAlt), up(kMenuKey, 0, kEnhanced)},
       {'@'}},
      {"Shift+ñ: Ñ",
       {down(kShiftKey, 0, kShift), down(kOem3, u'Ñ', kShift), up(kOem3, u'Ñ', kShift),
        up(kShiftKey, 0)},
       {0xA5}},
      {"Alt+M: 0, 50",
       {down(kMenuKey, 0, kLeftAlt), down('M', u'm', kLeftAlt), up('M', u'm', kLeftAlt),
        up(kMenuKey, 0)},
       alt('m')},
      {"Ctrl+C: 3",
       {down(kControlKey, 0, kLeftCtrl), down('C', 3, kLeftCtrl), up('C', 3, kLeftCtrl),
        up(kControlKey, 0)},
       {3}},
      {"Shift+Tab: 0, 15",
       {down(kShiftKey, 0, kShift), down(kTab, u'\t', kShift), up(kTab, u'\t', kShift),
        up(kShiftKey, 0)},
       ext(Named::kShiftTab)},
      {"Ctrl+Right: 0, 116",
       {down(kControlKey, 0, kLeftCtrl), down(kRight, 0, kLeftCtrl | kEnhanced),
        up(kRight, 0, kLeftCtrl | kEnhanced), up(kControlKey, 0)},
       ext(Named::kRight, Held::kCtrl)},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.events), c.want) << c.name;
}

// ---- Cells -------------------------------------------------------------------

TEST(WinCells, CharacterAndColoursOfACell) {
  // The shown flag is the blink phase. In attribute 0xCA bit 7 is the blink, the next three bits
  // are background 4 and the low four are foreground 0xA; clearing bit 7 leaves 0x4A, which is
  // wanted in both phases so that the background stays still while the character comes and goes.
  struct Case {
    uint8_t ch, attr;
    bool shown;
    char16_t want_ch;
    uint16_t want_attr;
  } cases[] = {
      {'A', 0x07, true, u'A', 0x07},
      {0xA4, 0x1F, true, u'ñ', 0x1F},  // white on blue
      {0xC9, 0x4E, true, u'╔', 0x4E},  // yellow on red
      {0x01, 0x70, true, u'☺', 0x70},
      {0x00, 0x07, true, u' ', 0x07},
      {0xFF, 0x07, true, u' ', 0x07},
      // Blink is bit 7 on the PC and a bright background on the console:
      // never passed on; the character is hidden in the off phase instead.
      {'F', 0xCA, true, u'F', 0x4A},
      {'F', 0xCA, false, u' ', 0x4A},
      {'F', 0xDF, false, u' ', 0x5F},
      {'F', 0x4A, false, u'F', 0x4A},  // not blinking: the phase changes nothing
  };
  for (const auto& c : cases) {
    const pc::WinCell got = pc::win_cell(c.ch, c.attr, c.shown);
    // The casts print the byte values; a uint8_t would go to the stream as a character, unreadable
    // for codes such as 0x01.
    EXPECT_EQ(got.ch, c.want_ch) << int(c.ch) << " " << int(c.attr) << " " << c.shown;
    EXPECT_EQ(got.attr, c.want_attr) << int(c.ch) << " " << int(c.attr) << " " << c.shown;
  }
}

TEST(WinCells, BlinksNearThePcRate) {
  // One period is two phases; the VGA text modes blink at about 2.2 Hz,
  // 16 frames on and 16 off at 70 frames a second.
  const double phase = 1000.0 * pc::kBlinkFrames / pc::kFramesPerSecond;
  // 32 frames at 70 a second last about 457 ms, which these bounds take in with some room on
  // either side.
  EXPECT_GE(2 * phase, 440);
  EXPECT_LE(2 * phase, 480);
  // At that rate a phase lasts 228.57 ms, so 228 and 229 lie on the two sides of the first change,
  // where a rounding slip would show.
  for (int64_t t : {0L, 228L, 229L, 1000L, 123456L}) {
    // The next toggle must be the first whole millisecond of the other phase: the one before it
    // still looks like t, and the toggle itself does not. Rounding up to a whole millisecond is
    // why the wait may exceed a phase by as much as one. A toggle reported too early would make a
    // caller wake and find nothing changed.
    const int64_t next = pc::next_blink_toggle(t);
    EXPECT_GT(next, t);
    EXPECT_LE(next - t, phase + 1);
    EXPECT_EQ(pc::blink_shown(next - 1), pc::blink_shown(t)) << t;
    EXPECT_NE(pc::blink_shown(next), pc::blink_shown(t)) << t;
  }
}

class WinScreen : public testing::Test {
 protected:
  pc::Screen screen;
  // Takes columns and rows from 1, as the PC counts them, while the arrays count from 0 and are
  // indexed by row first. Nothing checks the range, so the caller must stay within 1 to 80 and 1
  // to 25.
  void put(int col, int row, uint8_t ch, uint8_t attr) {
    screen.ch[row - 1][col - 1] = ch;
    screen.attr[row - 1][col - 1] = attr;
  }
};

TEST_F(WinScreen, ModelCellsNeverSetTheBrightBackground) {
  // 0xFF sets the blink bit together with every colour bit, so 0x7F is what remains once bit 7
  // alone is dropped.
  std::memset(screen.attr, 0xFF, sizeof screen.attr);
  std::vector<pc::WinCell> cells;
  pc::model_cells(screen, true, cells);
  ASSERT_EQ(cells.size(), 80u * 25);
  for (const auto& c : cells) ASSERT_EQ(c.attr, 0x7F);
  screen.set_mode(1);
  // The vector still holds the 2000 cells of the first call. The expected 1000 therefore also
  // shows that model_cells replaces the old contents instead of adding to them.
  pc::model_cells(screen, true, cells);
  EXPECT_EQ(cells.size(), 40u * 25);
}

TEST_F(WinScreen, BlinkingBoxHoldsEveryBlinkingCharacter) {
  EXPECT_TRUE(pc::blinking_box(screen).empty());
  put(10, 2, 'a', 0x8F);
  put(3, 5, 'b', 0xCA);
  // Counting this blank would stretch the box to right 69 and bottom 19, so the checks below would
  // notice it.
  put(70, 20, ' ', 0x9F);  // a blinking blank looks the same in both phases
  const pc::CellBox box = pc::blinking_box(screen);
  // The box counts from 0 and includes its edges: columns 10 and 3 become right 9 and left 2, rows
  // 2 and 5 become top 1 and bottom 4. The two characters sit at opposite corners, so no single
  // one of them gives the whole box.
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 9);
  EXPECT_EQ(box.bottom, 4);
  // Beyond the 40 columns of mode 1 nothing shows, so nothing blinks.
  pc::Screen narrow;
  narrow.set_mode(1);
  narrow.ch[0][50] = 'x';
  narrow.attr[0][50] = 0x8F;
  EXPECT_TRUE(pc::blinking_box(narrow).empty());
}

// Gives the characters of one window row, counted from 0, without their colours. The cells lie row
// after row, so the step between rows is the window's width and not the screen's.
std::u16string row_text(const pc::WinWindow& w, int row) {
  std::u16string s;
  for (int c = 0; c < w.cols; ++c) s += w.cells[row * w.cols + c].ch;
  return s;
}

// It has to differ from 0x07, the attribute of the model's own blanks, or the tests could not tell
// a blank of the screen from a cell outside it.
constexpr uint16_t kNormal = 0x0E;  // a console whose own colours are yellow on black

TEST_F(WinScreen, ScreenAtTheTopLeftOfALargerWindow) {
  put(1, 1, 0xC9, 0x1E);
  put(80, 25, 'z', 0x70);
  screen.x = 7;
  screen.y = 3;
  pc::WinWindow w;
  pc::layout_window(screen, 100, 30, kNormal, true, w);
  ASSERT_EQ(w.cells.size(), 100u * 30);
  EXPECT_EQ(w.cells[0], (pc::WinCell{u'╔', 0x1E}));
  // Row 25, column 80 of the screen, found with the window's width of 100. A layout that stepped
  // by the screen's 80 columns would put the z elsewhere.
  EXPECT_EQ(w.cells[24 * 100 + 79], (pc::WinCell{u'z', 0x70}));
  EXPECT_EQ(w.cells[1], (pc::WinCell{u' ', 0x07}));  // the model's own blank
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 100; ++c)
      if (r >= 25 || c >= 80) {
        ASSERT_EQ(w.cells[r * 100 + c], (pc::WinCell{u' ', kNormal})) << c << "," << r;
      }
  // The model's cursor counts from 1 and the window's from 0, so 7, 3 becomes 6, 2.
  EXPECT_EQ(w.cursor_col, 6);
  EXPECT_EQ(w.cursor_row, 2);
}

TEST_F(WinScreen, FortyColumnsLeaveTheRestInTheConsolesColours) {
  screen.set_mode(1);
  for (int c = 1; c <= 40; ++c) put(c, 1, '=', 0x4E);
  pc::WinWindow w;
  pc::layout_window(screen, 80, 25, kNormal, true, w);
  // Cells 39 and 40 are the two sides of the edge: the last column of the 40-column screen and the
  // first one beyond it.
  EXPECT_EQ(w.cells[39], (pc::WinCell{u'=', 0x4E}));
  EXPECT_EQ(w.cells[40], (pc::WinCell{u' ', kNormal}));
  EXPECT_EQ(w.cells[79], (pc::WinCell{u' ', kNormal}));
}

TEST_F(WinScreen, TooSmallAWindowShowsTheNotice) {
  // One column or one row short is enough for the notice, and the size it asks for follows the
  // mode. The notice has 35 characters, so the cursor stands at column 35 when it fits on a row.
  // In 20 columns it wraps after 20 and leaves 15 on the second row; in 5 by 2 just ten characters
  // fit, and the cursor is held at 4, 1.
  struct Case {
    int mode, cols, rows;
    std::vector<std::u16string> rows_want;
    int cursor_col, cursor_row;
  } cases[] = {
      {3, 79, 25, {u"Ventana pequeña: amplíela a 80 x 25" + std::u16string(44, u' ')}, 35, 0},
      {3, 80, 24, {u"Ventana pequeña: amplíela a 80 x 25" + std::u16string(45, u' ')}, 35, 0},
      {1, 39, 25, {u"Ventana pequeña: amplíela a 40 x 25    "}, 35, 0},
      // Wrapped at the window's width, as a terminal wraps it.
      {3,
       20,
       3,
       {u"Ventana pequeña: amp", u"líela a 80 x 25     ", std::u16string(20, u' ')},
       15,
       1},
      // Cut where the window ends, the cursor on its last cell.
      {3, 5, 2, {u"Venta", u"na pe"}, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    pc::Screen s;
    s.set_mode(c.mode);
    // With the screen full of X, any part of it that came through beside or below the notice would
    // break the comparison of the rows.
    std::memset(s.ch, 'X', sizeof s.ch);
    pc::WinWindow w;
    pc::layout_window(s, c.cols, c.rows, kNormal, true, w);
    ASSERT_EQ(w.cells.size(), static_cast<size_t>(c.cols * c.rows));
    for (size_t r = 0; r < c.rows_want.size(); ++r)
      EXPECT_TRUE(row_text(w, static_cast<int>(r)) == c.rows_want[r]) << "row " << r;
    for (int r = static_cast<int>(c.rows_want.size()); r < c.rows; ++r)
      EXPECT_TRUE(row_text(w, r) == std::u16string(c.cols, u' ')) << "row " << r;
    // The notice, like the blanks around it, is in the console's own colours and not in those of
    // the model.
    for (const auto& cell : w.cells) ASSERT_EQ(cell.attr, kNormal);
    EXPECT_EQ(w.cursor_col, c.cursor_col);
    EXPECT_EQ(w.cursor_row, c.cursor_row);
  }
}

TEST_F(WinScreen, NoWindowAtAllIsNoCells) {
  pc::WinWindow w;
  // A window of 0 by 0 is too small for the screen as well, but has no cell for the notice or for
  // a cursor, so just the empty list is checked.
  pc::layout_window(screen, 0, 0, kNormal, true, w);
  EXPECT_TRUE(w.cells.empty());
}

}  // namespace
