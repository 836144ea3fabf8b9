// The test kit itself: if it misreads colours or loses a child, every test
// built on it would pass or fail for the wrong reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

namespace testkit {
namespace {

// The PC colours in ANSI order and as 24-bit values, as the program's three
// palettes send them.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Indexed by PC colour number and written as the r;g;b part of an SGR 38;2 or 48;2 sequence. Entry
// 6 is 170;85;0, not the 170;170;0 the pattern of the others would give, so brown has to be
// matched as its own colour.
const char* const kPcRgb[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",
                                "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
                                "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
                                "255;85;85", "255;85;255", "255;255;85", "255;255;255"};

// Colours are read from a written cell, hence the added X. A fresh screen per call keeps
// attributes from leaking between cases, and the bytes must not move the cursor, since only column
// 1, row 1 is looked at.
Cell first_cell_after(const std::string& bytes) {
  VtermScreen s(10, 2);
  s.feed(bytes + "X");
  return s.cell(1, 1);
}

TEST(VtermScreenColour, TrueColourReadsBackAsPcNumbers) {
  for (int pc = 0; pc < 16; ++pc) {
    std::string rgb = kPcRgb[pc];
    Cell c = first_cell_after("\x1b[38;2;" + rgb + "m\x1b[48;2;" + rgb + "m");
    EXPECT_EQ(c.fg, pc) << rgb;
    EXPECT_EQ(c.bg, pc) << rgb;
  }
}

TEST(VtermScreenColour, SixteenColoursReadBackInPcOrder) {
  for (int pc = 0; pc < 16; ++pc) {
    // PC and ANSI order swap the red and blue bits. PC 12 gives 12 % 8 = 4, which maps to ANSI 1,
    // so it is sent as foreground 91 and background 101 and must read back as 12.
    int ansi = kPcToAnsi[pc % 8];
    int fg = (pc < 8 ? 30 : 90) + ansi;
    int bg = (pc < 8 ? 40 : 100) + ansi;
    Cell c = first_cell_after("\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m");
    EXPECT_EQ(c.fg, pc) << "SGR " << fg;
    EXPECT_EQ(c.bg, pc) << "SGR " << bg;
  }
}

TEST(VtermScreenColour, OddColoursStayVisible) {
  // Negative values tell the two unmatched cases apart: -1 is the terminal default, -2 a 24-bit
  // colour outside the palette. Entry 200 reads back as 300, clear of the PC numbers 0 to 15.
  struct Case {
    const char* sgr;
    int fg;
    int bg;
  } cases[] = {
      {"\x1b[38;5;130;48;5;130m", 6, 6},  // the 256-colour brown
      {"", -1, -1},                       // terminal defaults
      {"\x1b[31;44m\x1b[0m", -1, -1},     // reset back to them
      {"\x1b[38;5;3m", 6, -1},            // low 256-palette entries are the ANSI ones
      {"\x1b[38;5;200m", 300, -1},        // no PC colour
      {"\x1b[38;2;1;2;3m", -2, -1},       // not in the PC palette
  };
  for (const Case& k : cases) {
    Cell c = first_cell_after(k.sgr);
    EXPECT_EQ(c.fg, k.fg) << testing::PrintToString(k.sgr);
    EXPECT_EQ(c.bg, k.bg) << testing::PrintToString(k.sgr);
  }
}

TEST(VtermScreenColour, EraseFillsWithCurrentBackground) {
  VtermScreen s(20, 5);
  s.feed("\x1b[44m\x1b[2J");
  EXPECT_EQ(s.cell(1, 1).bg, 1);
  EXPECT_EQ(s.cell(20, 5).bg, 1);
  EXPECT_EQ(s.cell(20, 5).ch, U' ');
}

TEST(VtermScreen, BlinkAndBoldFollowSgr) {
  VtermScreen s(10, 2);
  // SGR 25 ends only the blink and SGR 22 only the bold, so "d" is still bold and "e" is plain.
  s.feed("a\x1b[5mb\x1b[1mc\x1b[25md\x1b[22me");
  EXPECT_FALSE(s.cell(1, 1).blink);
  EXPECT_TRUE(s.cell(2, 1).blink);
  EXPECT_TRUE(s.cell(3, 1).blink);
  EXPECT_TRUE(s.cell(3, 1).bold);
  EXPECT_FALSE(s.cell(4, 1).blink);
  EXPECT_TRUE(s.cell(4, 1).bold);
  EXPECT_FALSE(s.cell(5, 1).bold);
}

TEST(VtermScreen, Utf8BoxCharactersLandInTheirCells) {
  VtermScreen s(6, 3);
  // The five characters fill columns 2 to 6 of a six-column row, so a decoder that gave each byte
  // its own cell would run over the edge.
  s.feed("\x1b[2;2H╔═╗ñº");
  EXPECT_EQ(s.cell(2, 2).ch, U'╔');
  EXPECT_EQ(s.cell(3, 2).ch, U'═');
  EXPECT_EQ(s.cell(4, 2).ch, U'╗');
  EXPECT_EQ(s.row_text(2), " ╔═╗ñº");
  EXPECT_EQ(s.row_u32(1), U"      ");
  EXPECT_EQ(s.row_text(3), "      ");
}

// The first feed ends inside a three-byte sequence, so the decoder has to carry its state into the
// next one. The blank second cell shows that no stray character was left behind.
TEST(VtermScreen, Utf8SplitAcrossFeedsIsOneCharacter) {
  VtermScreen s(4, 1);
  std::string box = "║";
  s.feed(box.substr(0, 1));
  s.feed(box.substr(1));
  EXPECT_EQ(s.cell(1, 1).ch, U'║');
  EXPECT_EQ(s.cell(2, 1).ch, U' ');
}

TEST(VtermScreen, CursorPositionAndVisibility) {
  VtermScreen s(80, 25);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_TRUE(s.cursor_visible());
  // The escape sequence gives row before column, while cell() and wait_text() take column before
  // row.
  s.feed("\x1b[25;80H\x1b[?25l");
  EXPECT_EQ(s.cursor_col(), 80);
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_FALSE(s.cursor_visible());
  s.feed("\x1b[3;7Hab\x1b[?25h");
  EXPECT_EQ(s.cursor_col(), 9);
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_TRUE(s.cursor_visible());
}

TEST(VtermScreen, BellsAndScrollingAreCounted) {
  VtermScreen s(10, 3);
  s.feed("\a1\r\n2\r\n3\a");
  EXPECT_EQ(s.bells(), 2);
  EXPECT_EQ(s.lines_scrolled(), 0);
  // The cursor already stands on the bottom row, so each of these two line feeds scrolls once: "1"
  // and "2" leave and "3" becomes the top row.
  s.feed("\r\n4\r\n5");
  EXPECT_EQ(s.lines_scrolled(), 2);
  EXPECT_EQ(s.cell(1, 1).ch, U'3');
}

TEST(VtermScreen, ResizeKeepsTheTopLeft) {
  VtermScreen s(40, 25);
  s.feed("hola");
  s.resize(80, 25);
  EXPECT_EQ(s.cols(), 80);
  EXPECT_EQ(s.row_u32(1).size(), 80u);
  EXPECT_EQ(s.row_text(1).substr(0, 4), "hola");
}

TEST(VtermScreen, AnswersCursorPositionQuery) {
  VtermScreen s(80, 25);
  s.feed("\x1b[5;12H\x1b[6n");
  EXPECT_EQ(s.take_replies(), "\x1b[5;12R");
  // Taking the replies also empties them, so a second call finds nothing.
  EXPECT_EQ(s.take_replies(), "");
}

// A shell command run on the pty in place of the program.
PtyOptions shell(const std::string& command) {
  PtyOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c", command};
  return o;
}

// Takes the raw wait status, not an exit code. An empty status, meaning the child had not ended in
// time, counts as a mismatch.
bool exited_with(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

bool killed_by(std::optional<int> status, int sig) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == sig;
}

TEST(PtySession, ShowsTextWhereTheChildPutsIt) {
  // The shell's printf turns the octal escapes into bytes; \342\225\224 is the UTF-8 form of the
  // box corner.
  PtySession p(shell("printf '\\033[3;5Hhola\\033[7;2H\\342\\225\\224'; exit 3"));
  EXPECT_TRUE(p.wait_text(5, 3, "hola")) << p.screen().dump();
  EXPECT_TRUE(p.wait_text(2, 7, "╔")) << p.screen().dump();
  EXPECT_TRUE(exited_with(p.wait_exit(), 3));
  EXPECT_EQ(p.output_since(0), "\x1b[3;5Hhola\x1b[7;2H╔");
}

TEST(PtySession, ChildGetsOnlyTheChosenEnvironment) {
  struct Case {
    std::string term, colorterm, extra, shown;
  } cases[] = {
      {"xterm-256color", "truecolor", "", "xterm-256color|truecolor|-|-"},
      {"screen", "", "", "screen|-|-|-"},
      {"linux", "24bit", "LANG=C", "linux|24bit|C|-"},
  };
  for (const Case& k : cases) {
    PtyOptions o =
        shell("printf '%s|%s|%s|%s' \"$TERM\" \"${COLORTERM--}\" \"${LANG--}\" \"${HOME--}\"");
    o.term = k.term;
    o.colorterm = k.colorterm;
    if (!k.extra.empty()) o.env = {k.extra};
    PtySession p(o);
    EXPECT_TRUE(p.wait_text(1, 1, k.shown)) << p.screen().row_text(1);
    EXPECT_TRUE(exited_with(p.wait_exit(), 0));
  }
}

TEST(PtySession, CountsBytesBetweenMarks) {
  PtySession p(shell("read x; printf 'got %s' \"$x\"; read y"));
  p.settle();
  size_t mark = p.bytes_seen();
  p.send("ab\r");
  ASSERT_TRUE(p.wait_text(1, 2, "got ab")) << p.screen().dump();
  // The pty's own echo of "ab\r", then the reply.
  EXPECT_EQ(p.output_since(mark), "ab\r\ngot ab");
}

TEST(PtySession, ResizeSendsSigwinchAndNewSize) {
  // A shell runs a trap only once its foreground command has ended, so the short sleeps bound the
  // delay. stty prints rows before columns, the reverse of resize().
  PtySession p(shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.05; done"));
  // The trap is set before the first size is printed, so seeing that size proves a SIGWINCH sent
  // from here on will be caught.
  ASSERT_TRUE(p.wait_text(1, 1, "25 80")) << p.screen().dump();
  p.resize(100, 30);
  EXPECT_EQ(p.screen().cols(), 100);
  EXPECT_EQ(p.screen().rows(), 30);
  EXPECT_TRUE(p.wait_text(1, 2, "30 100")) << p.screen().dump();
}

TEST(PtySession, StartsCookedAndSeesTheChildsModes) {
  PtySession p(shell("read x; stty raw -echo; echo changed; read y"));
  p.settle();
  termios before = p.termios_now();
  EXPECT_TRUE(before.c_lflag & ECHO);
  EXPECT_TRUE(before.c_lflag & ICANON);
  EXPECT_TRUE(before.c_oflag & ONLCR);
  p.send("\r");
  // The child prints "changed" only after stty has finished, so the new modes are in place once it
  // shows. The second read then keeps the child alive while they are examined.
  ASSERT_TRUE(p.wait_until([](const VtermScreen& s) {
    return s.row_text(2).find("changed") != std::string::npos;
  })) << p.screen().dump();
  termios after = p.termios_now();
  EXPECT_FALSE(after.c_lflag & ECHO);
  EXPECT_FALSE(after.c_lflag & ICANON);
}

TEST(PtySession, ExitStatusAndSignals) {
  EXPECT_TRUE(exited_with(PtySession(shell("exit 0")).wait_exit(), 0));
  EXPECT_TRUE(exited_with(PtySession(shell("exit 42")).wait_exit(), 42));

  PtyOptions o;
  o.binary = "/bin/cat";
  PtySession p(o);
  // cat is still waiting for input, so the limited wait runs out and returns no status.
  EXPECT_FALSE(p.wait_exit(100));
  p.kill(SIGTERM);
  EXPECT_TRUE(killed_by(p.wait_exit(), SIGTERM));
}

TEST(PtySession, MissingBinaryExits127) {
  PtyOptions o;
  o.binary = "/nonexistent/verbos";
  PtySession p(o);
  // A failed exec shows up as the child's exit status, using the shell's number for a command not
  // found; the constructor itself still succeeds.
  EXPECT_TRUE(exited_with(p.wait_exit(), 127));
}

// cat has echoed a line back, so it runs with the pty as its terminal.
void start_cat(PtySession& p) {
  // Row 1 is the terminal's own echo, which appears even before cat runs; only the copy on row 2
  // comes from cat.
  p.send("x\r");
  ASSERT_TRUE(p.wait_text(1, 2, "x")) << p.screen().dump();
}

TEST(PtySession, ClosingTheMasterHangsUpTheChild) {
  PtyOptions o;
  o.binary = "/bin/cat";
  PtySession p(o);
  start_cat(p);
  p.close_master();
  EXPECT_TRUE(killed_by(p.wait_exit(), SIGHUP));
}

TEST(PtySession, IgnoredSighupLeavesTheChildToSeeTheHangUp) {
  PtyOptions o;
  o.binary = "/bin/cat";
  // An ignored signal stays ignored across exec, so cat inherits this.
  o.ignore_sighup = true;
  PtySession p(o);
  start_cat(p);
  p.close_master();
  // cat then ends on its own: a read already waiting when the line hangs up
  // fails with EIO (status 1), a read started after it sees end of file (0).
  std::optional<int> status = p.wait_exit();
  EXPECT_TRUE(exited_with(status, 0) || exited_with(status, 1)) << (status ? *status : -1);
}

TEST(PtySession, StdinFromAPipe) {
  PtyOptions o = shell("test -t 0 || echo notty; cat");
  o.stdin_pipe = true;
  PtySession p(o);
  EXPECT_TRUE(p.wait_text(1, 1, "notty")) << p.screen().dump();
  // A pipe has no echo, so the text on row 2 can only be cat's output.
  EXPECT_TRUE(p.send_stdin("piped\n"));
  EXPECT_TRUE(p.wait_text(1, 2, "piped")) << p.screen().dump();
  p.close_stdin();
  EXPECT_TRUE(exited_with(p.wait_exit(), 0));
  EXPECT_FALSE(p.send_stdin("late"));
}

TEST(PtySession, DestructorReapsARunningChild) {
  pid_t pid;
  {
    // The inner scope ends the session while the sleep is still running; the pid is kept outside
    // to be probed afterwards.
    PtySession p(shell("sleep 100"));
    pid = p.pid();
    // kill() treats zero and negative pids as groups of processes, so the probe below needs a real
    // one.
    ASSERT_GT(pid, 0);
  }
  // A zombie would still take a signal.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace testkit
