// The console operations on the screen model alone.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/pc_keys.h"
#include "testkit/key_codes.h"
#include "testkit/script_host.h"

namespace {

using testkit::Fresh;
using testkit::row_bytes;

// The attribute byte keeps the foreground in bits 0 to 3, the background in bits 4 to 6 and blink
// in bit 7. For textcolor(138) and textbackground(4), 138 is 128 + 10, so 0x80 + 0x0A + 0x40 gives
// 0xCA.
TEST(Attribute, ColourArithmetic) {
  struct Case {
    int start, fg, bg;
    uint8_t expected;
  } cases[] = {
      {0x07, 4, 7, 0x74},    // red on light grey
      {0x07, 14, 14, 0x6E},  // a background of 14 shows as 6, brown
      {0x07, 138, 4, 0xCA},  // blinking light green on red
      {0x07, 128, 2, 0xA0},  // blinking black on green
      {0x07, 143, 5, 0xDF},  // blinking white on magenta
      {0xFF, 5, 7, 0x75},    // textcolor clears a blink bit left from before
      {0x07, 31, 9, 0x1F},   // foreground modulo 16, background modulo 8
  };
  for (const auto& c : cases) {
    Fresh f;
    // Set in the model directly, so that a case can begin with bits already on: from 0xFF both
    // calls have to clear old bits before setting new ones to reach 0x75.
    f.screen().current = static_cast<uint8_t>(c.start);
    pc::textcolor(c.fg);
    pc::textbackground(c.bg);
    EXPECT_EQ(f.screen().current, c.expected) << c.fg << " on " << c.bg;
  }
}

TEST(Attribute, BackgroundDoesNotTouchForegroundOrBlink) {
  Fresh f;
  pc::textcolor(128 + 10);
  pc::textbackground(3);
  // The second background has to replace the first: merging 3 and 4 would leave 7 in the
  // background bits and give 0xFA.
  pc::textbackground(4);
  EXPECT_EQ(f.screen().current, 0xCA);
}

TEST(Textmode, SwitchingClearsKeepingDoesNot) {
  Fresh f;
  pc::textbackground(1);
  pc::clrscr();
  pc::gotoxy(5, 6);
  pc::cprintf("x");
  // Same mode: screen and cursor stay, the attribute becomes the normal one.
  pc::textmode(3);
  // The model's arrays take the row first and count from 0, while gotoxy takes the column first
  // and counts from 1, so (5, 6) is ch[5][4].
  EXPECT_EQ(f.screen().ch[5][4], 'x');
  EXPECT_EQ(f.screen().x, 6);
  EXPECT_EQ(f.screen().current, 0x07);
  // Another mode: all blank in light grey on black, cursor home.
  pc::textcolor(15);
  pc::textmode(1);
  EXPECT_EQ(f.screen().cols, 40);
  EXPECT_EQ(f.screen().ch[5][4], ' ');
  // The cell was cleared as 0x17 and the attribute in force at the switch was 0x0F, so 0x07 shows
  // that the fill uses neither.
  EXPECT_EQ(f.screen().attr[5][4], 0x07);
  EXPECT_EQ(f.screen().x, 1);
  EXPECT_EQ(f.screen().y, 1);
  EXPECT_EQ(f.screen().current, 0x07);
}

TEST(Clrscr, FillsWithCurrentAttributeAndHomes) {
  Fresh f;
  pc::textbackground(1);
  pc::textcolor(7);
  pc::gotoxy(10, 10);
  pc::clrscr();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_EQ(f.screen().attr[r][c], 0x17);
  EXPECT_EQ(f.screen().x, 1);
  EXPECT_EQ(f.screen().y, 1);
}

TEST(Gotoxy, OffTheScreenIsIgnored) {
  struct Case {
    int mode, x, y;
    bool moves;
  } cases[] = {
      {3, 1, 1, true},   {3, 80, 25, true}, {3, 81, 1, false}, {3, 0, 5, false},   {3, 5, 0, false},
      {3, 5, 26, false}, {1, 40, 25, true}, {1, 41, 1, false}, {3, -1, -1, false},
  };
  for (const auto& c : cases) {
    Fresh f;
    pc::textmode(c.mode);
    // A known place to stay at, so that a refused move is told apart from one clamped to the edge:
    // (81, 1) must leave (3, 4), not (80, 1). The mode is set first because a change of mode sends
    // the cursor home.
    pc::gotoxy(3, 4);
    pc::gotoxy(c.x, c.y);
    int want_x = c.moves ? c.x : 3, want_y = c.moves ? c.y : 4;
    EXPECT_EQ(f.screen().x, want_x) << c.mode << ": " << c.x << "," << c.y;
    EXPECT_EQ(f.screen().y, want_y) << c.mode << ": " << c.x << "," << c.y;
  }
}

// Writing bytes: where the cursor ends, and what the cells hold.
TEST(WritingBytes, ControlBytesAndWrap) {
  // In "wrap then on", a goes to column 79 and b to column 80, which moves the cursor to column 1
  // of row 4; c lands there and leaves it at column 2.
  struct Case {
    const char* name;
    int mode, x, y;
    const char* text;
    int end_x, end_y;
  } cases[] = {
      {"plain text moves right", 3, 1, 1, "abc", 4, 1},
      {"backspace moves left", 3, 5, 3, "\b", 4, 3},
      {"backspace stops at column 1 and never goes up", 3, 1, 3, "\b\b", 1, 3},
      {"carriage return", 3, 30, 3, "\r", 1, 3},
      {"line feed keeps the column", 3, 30, 3, "\n", 30, 4},
      {"last column wraps to the next row", 3, 80, 3, "a", 1, 4},
      {"last column of mode 1 wraps too", 1, 40, 3, "a", 1, 4},
      {"wrap then on", 3, 79, 3, "abc", 2, 4},
      {"bell moves nothing", 3, 7, 7, "\a", 7, 7},
  };
  for (const auto& c : cases) {
    Fresh f;
    pc::textmode(c.mode);
    pc::gotoxy(c.x, c.y);
    pc::cprintf("%s", c.text);
    EXPECT_EQ(f.screen().x, c.end_x) << c.name;
    EXPECT_EQ(f.screen().y, c.end_y) << c.name;
    EXPECT_EQ(f.screen().scrolls, 0) << c.name;
  }
}

TEST(WritingBytes, ControlBytesWriteNoCell) {
  Fresh f;
  pc::gotoxy(10, 5);
  pc::cprintf("%s", "\a\b\n\r");
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_EQ(f.screen().ch[r][c], ' ');
  EXPECT_EQ(f.screen().bells, 1);
}

TEST(WritingBytes, OtherControlBytesAreGlyphs) {
  Fresh f;
  // Escape, 0x01, tab and 0x7F take one cell apiece: the tab does not jump to a stop and the
  // escape starts no sequence.
  pc::cprintf("%s", "\x1b\x01\x09\x7f");
  EXPECT_EQ(row_bytes(f.screen(), 1, 1, 4), "\x1b\x01\x09\x7f");
}

TEST(WritingBytes, BottomRightCellScrollsAtOnce) {
  Fresh f;
  pc::gotoxy(1, 1);
  pc::cprintf("top");
  pc::gotoxy(1, 25);
  pc::cprintf("bottom");
  // Changed after the other text is written, so that the blank row scrolled in can be told by its
  // 0x17 from rows cleared in 0x07.
  pc::textbackground(1);
  pc::gotoxy(80, 25);
  // Filling column 80 of row 25 wraps to a row that does not exist, so the picture moves up at
  // once: z and "bottom" are then both in row 24, which is ch[23].
  pc::cprintf("z");
  const auto& s = f.screen();
  EXPECT_EQ(row_bytes(s, 24, 1, 6), "bottom");
  EXPECT_EQ(s.ch[23][79], 'z');
  EXPECT_EQ(row_bytes(s, 25), std::string(80, ' '));
  EXPECT_EQ(s.attr[24][0], 0x17) << "the new bottom row takes the current attribute";
  EXPECT_NE(row_bytes(s, 1, 1, 3), "top");
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 25);
}

TEST(WritingBytes, LineFeedOnLastRowScrolls) {
  Fresh f;
  pc::gotoxy(3, 25);
  pc::cprintf("x\n");
  EXPECT_EQ(f.screen().ch[23][2], 'x');
  EXPECT_EQ(f.screen().y, 25);
}

TEST(WritingBytes, CellsTakeTheCurrentAttribute) {
  Fresh f;
  pc::textbackground(5);
  pc::textcolor(15);
  pc::gotoxy(21, 2);
  pc::cprintf("%s", "sat");
  for (int c = 20; c < 23; ++c) EXPECT_EQ(f.screen().attr[1][c], 0x5F);
  EXPECT_EQ(f.screen().attr[1][23], 0x07);
}

TEST(Cprintf, ConversionsAndCount) {
  // The calls are wrapped in lambdas without captures, which convert to plain function pointers,
  // because the format has to be a literal at the call; a loop over format strings would not
  // compile.
  struct Case {
    const char* expected;
    int (*print)();
  } cases[] = {
      {"Fallos = 0", [] { return pc::cprintf("Fallos = %d", int16_t{0}); }},
      {"Fallos = 30", [] { return pc::cprintf("Fallos = %d", 30); }},
      {"-17", [] { return pc::cprintf("%d", -17); }},
      {"a%zb", [] { return pc::cprintf("%s", "a%zb"); }},  // a text is never a format
      {"x:%d:y", [] { return pc::cprintf("x:%s:y", "%d"); }},
  };
  for (const auto& c : cases) {
    Fresh f;
    int n = c.print();
    EXPECT_EQ(row_bytes(f.screen(), 1, 1, static_cast<int>(strlen(c.expected))), c.expected);
    EXPECT_EQ(n, static_cast<int>(strlen(c.expected)));
  }
}

TEST(Cprintf, ArrayTextPrintsUnchanged) {
  Fresh f;
  char label[50] = "2\xA7 de 1\xA7 Ciclo";
  pc::cprintf("%s", label);
  EXPECT_EQ(row_bytes(f.screen(), 1, 1, 14), "2\xA7 de 1\xA7 Ciclo");
}

TEST(Toupper, OnlyAtoZChange) {
  for (int c = 0; c < 256; ++c) {
    int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(pc::toupper(c), want) << c;
  }
  // 0xA4 is 164, which a signed char holds as 164 - 256 = -92, so negative values have to come
  // back as they are.
  EXPECT_EQ(pc::toupper(-92), -92) << "a signed char key such as 0xA4 stays";
}

// A host hands over whole keys; getch() gives an extended one out as the PC
// does, the prefix and then its second code, without waiting in between.
TEST(Getch, ExtendedKeyIsItsPrefixThenItsSecondCode) {
  Fresh f;
  f.host.type("a" + testkit::script(pc::NamedKey::kLeft) + "b");
  EXPECT_EQ(pc::getch(), 'a');
  EXPECT_EQ(pc::getch(), pc::code::kExtended);
  // Taken after the prefix, when the host has already handed over the whole key, so the next getch
  // has to answer from what the console kept.
  const int waits = f.host.waits;
  EXPECT_EQ(pc::getch(), pc::code::kLeft);
  EXPECT_EQ(f.host.waits, waits) << "the second code is no new wait";
  EXPECT_EQ(pc::getch(), 'b');
}

// A script that ends half-way through an extended key has typed no key yet.
TEST(Getch, ScriptEndingOnAPrefixIsStillWaiting) {
  Fresh f;
  // The first getch takes 'a'; the second finds a prefix without its second code, so the run ends
  // there and the prefix stays with the host as the one pending byte checked below.
  EXPECT_EQ(f.run(std::string{'a', static_cast<char>(pc::code::kExtended)},
                  [] {
                    pc::getch();
                    pc::getch();
                  }),
            testkit::kStillWaiting);
  EXPECT_EQ(f.host.pending(), 1u);
}

TEST(Getch, ResetDropsAHalfReadExtendedKey) {
  Fresh f;
  f.host.type(testkit::script(pc::NamedKey::kLeft) + "b");
  EXPECT_EQ(pc::getch(), pc::code::kExtended);
  // The arrow's second code is waiting inside the console, and without the reset the next getch
  // would return it. The b is still with the host and must survive.
  pc::reset_screen();
  EXPECT_EQ(pc::getch(), 'b');
}

// cgets: the buffer layout, the limit, erasing and extended keys.
struct CgetsCase {
  const char* name;
  std::string keys;
  int limit;
  std::string text;
  std::string echo;  // what stands from the field's start afterwards
  int end_x;
};

void PrintTo(const CgetsCase& c, std::ostream* os) {
  *os << c.name;
}

class Cgets : public ::testing::TestWithParam<CgetsCase> {};

TEST_P(Cgets, ReadsOneAnswer) {
  const auto& c = GetParam();
  Fresh f;
  f.host.type(c.keys);
  pc::gotoxy(21, 4);
  char buf[64];
  // Filled with a byte that none of the answers contains, so that the ending NUL checked below
  // must have come from cgets.
  memset(buf, 'Z', sizeof buf);
  // Byte 0 carries the limit in, counting the ending NUL, so 28 lets 27 characters through. Byte 1
  // brings the length back and the text starts at byte 2.
  buf[0] = static_cast<char>(c.limit);
  char* p = pc::cgets(buf);
  EXPECT_EQ(p, buf + 2);
  EXPECT_EQ(std::string(p), c.text);
  EXPECT_EQ(static_cast<unsigned char>(buf[1]), c.text.size());
  EXPECT_EQ(buf[2 + c.text.size()], '\0');
  // The expected echo can be longer than the text, so erased cells are checked as well: "abc" and
  // three erases must leave three blanks.
  EXPECT_EQ(row_bytes(f.screen(), 4, 21, static_cast<int>(c.echo.size())), c.echo);
  EXPECT_EQ(f.screen().x, c.end_x);
  EXPECT_EQ(f.host.pending(), 0u) << "Enter ends the input and nothing after it is read";
}

// In limit_then_erase_and_type, 27 of the 30 x are kept and three refused, the erase leaves 26 and
// y makes 27, so the cursor ends at 21 + 27 = 48. The literals with \xA4 are split because an a
// right after it would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Answers, Cgets,
    ::testing::Values(CgetsCase{"enter_at_once", "\r", 28, "", "  ", 21},
                      CgetsCase{"plain", "began\r", 28, "began", "began ", 26},
                      CgetsCase{"backspace_erases", "beg\bx\r", 28, "bex", "bex ", 24},
                      CgetsCase{"left_arrow_erases",
                                "beg" + testkit::script(pc::NamedKey::kLeft) + "x\r", 28, "bex",
                                "bex ", 24},
                      CgetsCase{"other_extended_keys_ignored",
                                "a" + testkit::script(pc::NamedKey::kRight) + "b" +
                                    testkit::script(pc::NamedKey::kUp) + "c" +
                                    testkit::script(pc::NamedKey::kF1) + "\r",
                                28, "abc", "abc ", 24},
                      CgetsCase{"erase_with_nothing_stored", "\b\b\bok\r", 28, "ok", "ok ", 23},
                      CgetsCase{"erase_everything", "abc\b\b\b\r", 28, "", "   ", 21},
                      CgetsCase{"limit_keeps_n_minus_1", std::string(30, 'x') + "\r", 28,
                                std::string(27, 'x'), std::string(27, 'x') + " ", 48},
                      CgetsCase{"limit_then_erase_and_type", std::string(30, 'x') + "\by\r", 28,
                                std::string(26, 'x') + "y", std::string(26, 'x') + "y ", 48},
                      CgetsCase{"enye_byte",
                                "so\xA4"
                                "ar\r",
                                28,
                                "so\xA4"
                                "ar",
                                "so\xA4"
                                "ar",
                                26},
                      CgetsCase{"escape_is_stored", "\x1b\r", 28, "\x1b", "\x1b", 22}),
    [](const auto& info) { return info.param.name; });

TEST(CgetsEcho, UsesCurrentAttributeAndEraseWritesBlank) {
  Fresh f;
  pc::textbackground(6);
  pc::textcolor(15);
  pc::gotoxy(1, 2);
  f.host.type("ab\b\r");
  char buf[30] = {28};
  pc::cgets(buf);
  EXPECT_EQ(f.screen().ch[1][0], 'a');
  EXPECT_EQ(f.screen().attr[1][0], 0x6F);
  EXPECT_EQ(f.screen().ch[1][1], ' ');
  EXPECT_EQ(f.screen().attr[1][1], 0x6F) << "the erasing blank is written in the echo's colours";
}

TEST(CgetsEcho, EraseAtColumnOneStaysOnItsRow) {
  Fresh f;
  pc::gotoxy(79, 3);
  f.host.type("abc\b\b\b\r");  // c wrapped to column 1 of row 4
  char buf[30] = {28};
  // The first erase blanks c in column 1. The cursor can go no further left, so the next two take
  // b and a out of the stored text while their cells on row 3 stay.
  pc::cgets(buf);
  EXPECT_EQ(std::string(buf + 2), "");
  EXPECT_EQ(row_bytes(f.screen(), 3, 79, 2), "ab") << "backspace never goes up a row";
  EXPECT_EQ(f.screen().ch[3][0], ' ');
  EXPECT_EQ(f.screen().y, 4);
}

}  // namespace
