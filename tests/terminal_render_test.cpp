// The renderer checked end to end: its bytes go into a terminal emulator, and
// what the emulator then shows must be the model, cell by cell, frame after
// frame, whatever the colour depth, the terminal's size or the mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "hosts/terminal/render.h"
#include "testkit/pty_helpers.h"
#include "testkit/vterm_screen.h"

namespace {

using pc::ColourDepth;
using testkit::Cell;
using testkit::VtermScreen;

constexpr ColourDepth kDepths[] = {ColourDepth::ansi16, ColourDepth::ansi256,
                                   ColourDepth::truecolor};

const char* name(ColourDepth p) {
  switch (p) {
    case ColourDepth::ansi16: return "ansi16";
    case ColourDepth::ansi256: return "ansi256";
    case ColourDepth::truecolor: return "truecolor";
  }
  return "?";
}

// Every colour depth, with and without background colour erase.
std::vector<pc::TermCaps> all_caps() {
  std::vector<pc::TermCaps> caps;
  for (ColourDepth p : kDepths)
    for (bool bce : {true, false}) caps.push_back({p, bce});
  return caps;
}

std::string describe(pc::TermCaps caps) {
  return std::string(name(caps.depth)) + (caps.bce ? " bce" : " no-bce");
}

uint8_t random_byte(std::mt19937& rng) {
  return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
}

int random_int(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// One random cell: any byte at all, or (a third of the time) one of the
// three blanks, so that backgrounds matter as much as characters.
void random_cell(pc::Screen& s, int col, int row, std::mt19937& rng) {
  static constexpr uint8_t kBlanks[] = {' ', 0, 255};
  uint8_t ch = random_byte(rng);
  if (random_int(rng, 0, 2) == 0) ch = kBlanks[random_int(rng, 0, 2)];
  s.ch[row - 1][col - 1] = ch;
  s.attr[row - 1][col - 1] = random_byte(rng);
}

// A run of blanks in one background, as boxes and cleared lines have: long
// enough that erasing it beats writing it.
void random_blank_run(pc::Screen& s, std::mt19937& rng) {
  const int row = random_int(rng, 1, pc::Screen::kRows);
  const int start = random_int(rng, 1, s.cols);
  const int end = std::min(s.cols, start + random_int(rng, 0, 30));
  const uint8_t attr = random_byte(rng);
  for (int col = start; col <= end; ++col) {
    s.ch[row - 1][col - 1] = ' ';
    s.attr[row - 1][col - 1] = attr;
  }
}

void random_cursor(pc::Screen& s, std::mt19937& rng) {
  s.x = random_int(rng, 1, s.cols);
  s.y = random_int(rng, 1, pc::Screen::kRows);
}

void random_screen(pc::Screen& s, int mode, std::mt19937& rng) {
  s.set_mode(mode);
  for (int row = 1; row <= pc::Screen::kRows; ++row)
    for (int col = 1; col <= s.cols; ++col) random_cell(s, col, row, rng);
  for (int i = 0; i < 10; ++i) random_blank_run(s, rng);
  random_cursor(s, rng);
}

// Changes between two frames, a few cells or many.
void mutate(pc::Screen& s, std::mt19937& rng) {
  const int cells = random_int(rng, 0, 1) ? random_int(rng, 1, 5) : random_int(rng, 50, 400);
  for (int i = 0; i < cells; ++i)
    random_cell(s, random_int(rng, 1, s.cols), random_int(rng, 1, pc::Screen::kRows), rng);
  for (int i = random_int(rng, 0, 3); i > 0; --i) random_blank_run(s, rng);
  // The bottom right corner leaves a terminal's cursor waiting to wrap.
  if (random_int(rng, 0, 3) == 0) random_cell(s, s.cols, pc::Screen::kRows, rng);
  random_cursor(s, rng);
}

// The terminal shows the model, cell by cell and cursor included.
::testing::AssertionResult shows_model(const VtermScreen& vt, const pc::Screen& s) {
  return testkit::shows(vt, s);
}

// The output cut into escape sequences, single control bytes and text.
std::vector<std::string> pieces(std::string_view out) {
  std::vector<std::string> result;
  size_t i = 0;
  while (i < out.size()) {
    size_t end = i + 1;
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1b && end < out.size() && out[end] == '[') {
      ++end;
      while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7e)) ++end;
      end = std::min(end + 1, out.size());
    } else if (byte == 0x1b) {
      end = std::min(end + 1, out.size());
    } else if (byte >= 0x20 && byte != 0x7f) {
      while (end < out.size() && static_cast<unsigned char>(out[end]) >= 0x20 && out[end] != 0x7f &&
             out[end] != 0x1b)
        ++end;
    }
    result.emplace_back(out.substr(i, end - i));
    i = end;
  }
  return result;
}

bool is_text(const std::string& piece) {
  return static_cast<unsigned char>(piece[0]) >= 0x20 && piece[0] != 0x7f;
}

// The control bytes the renderer may send on their own: ESC to start the
// sequences below, then CR, LF and BS to move and BEL for the bell.
constexpr std::string_view kOwnControls = "\x1b\r\n\b\a";

// Whether an escape sequence is one the renderer lists: SGR, erases,
// cursor moves and showing the cursor, with numbers where they take them.
bool listed(const std::string& seq) {
  if (seq.size() < 3 || seq[0] != 0x1b || seq[1] != '[') return false;
  const std::string params = seq.substr(2, seq.size() - 3);
  if (params == "?25") return seq.back() == 'h';
  if (params.find_first_not_of("0123456789;") != std::string::npos) return false;
  const auto separators = std::count(params.begin(), params.end(), ';');
  switch (seq.back()) {
    case 'm': return true;
    case 'J': return params.empty() || params == "2";
    case 'K': return params.empty();
    case 'H': return separators <= 1;
    case 'X':
    case 'A':
    case 'B':
    case 'C':
    case 'D': return separators == 0;
    default: return false;
  }
}

bool is_own_control(const std::string& piece) {
  return piece.size() == 1 && piece[0] != 0x1b && kOwnControls.find(piece[0]) != kOwnControls.npos;
}

// The first thing the renderer may not send, or "": any other control byte,
// an escape sequence it does not list, broken UTF-8 or a C1 control
// character in the text.
std::string stray(std::string_view out) {
  for (const std::string& piece : pieces(out)) {
    if (is_own_control(piece)) continue;
    if (!is_text(piece)) {
      if (!listed(piece)) return piece;
      continue;
    }
    for (char32_t c : testkit::utf8_to_u32(piece))
      if (c == U'\uFFFD' || (c >= 0x80 && c < 0xa0)) return piece;
  }
  return "";
}

bool only_cursor_moves(std::string_view out) {
  for (const std::string& piece : pieces(out)) {
    if (piece == "\a") return false;
    if (is_own_control(piece)) continue;
    if (!listed(piece) || std::string_view("HABCD").find(piece.back()) == std::string_view::npos)
      return false;
  }
  return true;
}

std::string visible(std::string_view out) {
  std::string s;
  for (char c : out) s += c == 0x1b ? std::string("\\e") : std::string(1, c);
  return s;
}

// Renders one frame into the terminal and checks what the bytes may hold.
std::string frame(pc::Renderer& r, pc::Screen& s, VtermScreen& vt) {
  std::string out;
  r.frame(s, s.take_bells(), out);
  EXPECT_EQ(stray(out), "");
  vt.feed(out);
  return out;
}

// What a terminal may show after a resize, or after others wrote to it:
// something else entirely, so only a whole repaint brings the screen back.
void scramble(VtermScreen& vt) {
  vt.feed("\x1b[0;41;93;5m\x1b[2J\x1b[H" + std::string(vt.cols() * vt.rows(), 'Z') + "\x1b[3;7H");
}

struct Size {
  int mode, cols, rows;  // cols, rows: the terminal's; 0 when it cannot be known
};

constexpr Size kSizes[] = {
    {3, 80, 25}, {1, 40, 25}, {1, 80, 25}, {3, 100, 30}, {1, 100, 30}, {3, 0, 0},
};

std::string describe(Size size) {
  return "mode " + std::to_string(size.mode) + " on " + std::to_string(size.cols) + "x" +
         std::to_string(size.rows);
}

// A terminal whose size is unknown is taken to be the screen's.
VtermScreen terminal_for(Size size) {
  return VtermScreen(size.cols ? size.cols : pc::Screen::kMaxCols,
                     size.rows ? size.rows : pc::Screen::kRows);
}

TEST(Render, RandomScreensShowExactly) {
  for (pc::TermCaps caps : all_caps()) {
    for (Size size : kSizes) {
      SCOPED_TRACE(describe(caps) + ", " + describe(size));
      std::mt19937 rng(1234);
      for (int i = 0; i < 3; ++i) {
        pc::Renderer r(caps);
        r.resize(size.cols, size.rows);
        VtermScreen vt = terminal_for(size);
        pc::Screen s;
        random_screen(s, size.mode, rng);
        frame(r, s, vt);
        ASSERT_TRUE(shows_model(vt, s)) << "screen " << i;
      }
    }
  }
}

TEST(Render, UnchangedModelSendsNoCells) {
  for (pc::TermCaps caps : all_caps()) {
    for (Size size : kSizes) {
      SCOPED_TRACE(describe(caps) + ", " + describe(size));
      std::mt19937 rng(99);
      pc::Renderer r(caps);
      r.resize(size.cols, size.rows);
      VtermScreen vt = terminal_for(size);
      pc::Screen s;
      random_screen(s, size.mode, rng);
      frame(r, s, vt);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame(r, s, vt), "") << "same frame again";
        mutate(s, rng);
        frame(r, s, vt);
        // Only the cursor moved: nothing but a cursor movement is sent.
        random_cursor(s, rng);
        std::string out = frame(r, s, vt);
        EXPECT_TRUE(only_cursor_moves(out)) << visible(out);
        ASSERT_TRUE(shows_model(vt, s));
      }
    }
  }
}

// Frames one after another: each sends only what changed, and the terminal
// must still equal the model after each, across mode changes, resizes and
// repaints.
TEST(Render, FrameSequencesKeepTheTerminalEqualToTheModel) {
  enum class Step { change, mode1, mode3, resize_large, resize_exact, repaint };
  struct Action {
    Step step;
    const char* what;
  } script[] = {
      {Step::change, "changes"},
      {Step::mode1, "to mode 1"},
      {Step::change, "changes"},
      {Step::mode3, "back to mode 3"},
      {Step::change, "changes"},
      {Step::resize_large, "resized to 100x30"},
      {Step::change, "changes"},
      {Step::mode1, "to mode 1 on 100x30"},
      {Step::change, "changes"},
      {Step::mode3, "to mode 3 on 100x30"},
      {Step::resize_exact, "resized back to 80x25"},
      {Step::change, "changes"},
      {Step::repaint, "repainted"},
      {Step::change, "changes"},
  };
  for (pc::TermCaps caps : all_caps()) {
    SCOPED_TRACE(describe(caps));
    std::mt19937 rng(42);
    pc::Renderer r(caps);
    r.resize(80, 25);
    VtermScreen vt(80, 25);
    pc::Screen s;
    random_screen(s, 3, rng);
    frame(r, s, vt);
    ASSERT_TRUE(shows_model(vt, s)) << "first frame";
    int n = 0;
    for (const Action& a : script) {
      const int repeats = a.step == Step::change ? 15 : 1;
      for (int i = 0; i < repeats; ++i) {
        switch (a.step) {
          case Step::change: mutate(s, rng); break;
          case Step::mode1: random_screen(s, 1, rng); break;
          case Step::mode3: random_screen(s, 3, rng); break;
          case Step::resize_large:
            r.resize(100, 30);
            vt.resize(100, 30);
            scramble(vt);
            break;
          case Step::resize_exact:
            r.resize(80, 25);
            vt.resize(80, 25);
            scramble(vt);
            break;
          case Step::repaint:
            r.repaint();
            scramble(vt);
            break;
        }
        frame(r, s, vt);
        ASSERT_TRUE(shows_model(vt, s)) << "frame " << ++n << ", " << a.what;
      }
    }
  }
}

// Typed Escapes, Ctrl keys and bytes 1-31 in the model are glyphs on the
// terminal, never control bytes that could start a sequence.
TEST(Render, ControlRangeBytesReachTheTerminalAsGlyphs) {
  std::vector<uint8_t> bytes;
  for (int b = 1; b <= 31; ++b) bytes.push_back(static_cast<uint8_t>(b));
  for (int b : {27, 127, 0, 255, 27}) bytes.push_back(static_cast<uint8_t>(b));
  for (pc::TermCaps caps : all_caps()) {
    SCOPED_TRACE(describe(caps));
    std::mt19937 rng(7);
    pc::Renderer r(caps);
    r.resize(80, 25);
    VtermScreen vt(80, 25);
    pc::Screen s;
    for (int row = 0; row < pc::Screen::kRows; ++row) {
      for (int col = 0; col < s.cols; ++col) {
        s.ch[row][col] = bytes[(row * s.cols + col) % bytes.size()];
        s.attr[row][col] = random_byte(rng);
      }
    }
    for (int i = 0; i < 2; ++i) {
      std::string out = frame(r, s, vt);
      for (char c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
          EXPECT_NE(kOwnControls.find(c), kOwnControls.npos) << "byte " << int{byte};
          EXPECT_NE(c, '\a') << "a bell with no bell in the model";
        }
      }
      ASSERT_TRUE(shows_model(vt, s));
      // Again with every cell changed, so the diffing path sends them too.
      for (auto& row : s.attr)
        for (uint8_t& a : row) a ^= 0x11;
    }
  }
}

TEST(Render, BellsSoundOncePerFrame) {
  struct Case {
    int bells;
    int term_cols;  // 79: the too-small notice shows instead of the screen
  } cases[] = {{1, 80}, {3, 80}, {1, 79}, {5, 79}};
  for (const auto& c : cases) {
    SCOPED_TRACE("bells " + std::to_string(c.bells) + " on " + std::to_string(c.term_cols));
    pc::Renderer r({});
    r.resize(c.term_cols, 25);
    VtermScreen vt(c.term_cols, 25);
    pc::Screen s;
    s.bells = c.bells;
    std::string out = frame(r, s, vt);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
    EXPECT_EQ(vt.bells(), 1);
    EXPECT_EQ(s.bells, 0);
    out = frame(r, s, vt);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 0);
    EXPECT_EQ(vt.bells(), 1);
  }
}

std::u32string notice_line(int cols) {
  return testkit::utf8_to_u32("Ventana pequeña: amplíela a " + std::to_string(cols) + " x 25");
}

// The notice stands at the top left of an otherwise empty terminal.
::testing::AssertionResult shows_notice(const VtermScreen& vt, int mode_cols) {
  const std::u32string want = notice_line(mode_cols);
  std::u32string first = vt.row_u32(1);
  if (first.substr(0, want.size()) != want)
    return ::testing::AssertionFailure() << "no notice:\n" << vt.dump();
  for (int row = 1; row <= vt.rows(); ++row) {
    for (int col = row == 1 ? static_cast<int>(want.size()) + 1 : 1; col <= vt.cols(); ++col) {
      const Cell c = vt.cell(col, row);
      if (c.ch != U' ' || c.bg != -1)
        return ::testing::AssertionFailure()
               << "not blank at " << col << "," << row << ": " << testkit::describe(c) << "\n"
               << vt.dump();
    }
  }
  if (!vt.cursor_visible()) return ::testing::AssertionFailure() << "cursor hidden";
  return ::testing::AssertionSuccess();
}

bool same_model(const pc::Screen& a, const pc::Screen& b) {
  return a.mode == b.mode && a.cols == b.cols && std::memcmp(a.ch, b.ch, sizeof a.ch) == 0 &&
         std::memcmp(a.attr, b.attr, sizeof a.attr) == 0 && a.x == b.x && a.y == b.y;
}

// What the program leaves, and the notice starts from, whatever the
// terminal showed: its own colours, nothing on it, the cursor at the top
// left and visible.
TEST(Render, TheEndingResetsErasesAndShowsTheCursor) {
  EXPECT_STREQ(pc::Renderer::kEnding.text, "\x1b[0m\x1b[H\x1b[2J\x1b[?25h");
}

TEST(Render, TooSmallTerminalShowsTheNoticeUntilLargeEnough) {
  struct Case {
    int mode, small_cols, small_rows;
  } cases[] = {{3, 79, 25}, {3, 80, 24}, {3, 60, 20}, {1, 39, 25}, {1, 40, 24}};
  for (pc::TermCaps caps : all_caps()) {
    for (const auto& c : cases) {
      const int large_cols = c.mode == 1 ? 40 : 80;
      SCOPED_TRACE(describe(caps) + ", mode " + std::to_string(c.mode) + " on " +
                   std::to_string(c.small_cols) + "x" + std::to_string(c.small_rows));
      std::mt19937 rng(5);
      pc::Renderer r(caps);
      r.resize(large_cols, 25);
      VtermScreen vt(large_cols, 25);
      pc::Screen s;
      random_screen(s, c.mode, rng);
      frame(r, s, vt);

      r.resize(c.small_cols, c.small_rows);
      vt.resize(c.small_cols, c.small_rows);
      const pc::Screen before = s;
      frame(r, s, vt);
      EXPECT_TRUE(shows_notice(vt, large_cols));
      EXPECT_TRUE(same_model(s, before)) << "the model is kept meanwhile";

      // The program goes on writing; the notice stays, sent only once.
      mutate(s, rng);
      EXPECT_EQ(frame(r, s, vt), "");
      EXPECT_TRUE(shows_notice(vt, large_cols));

      // Another size still too small, over whatever the terminal kept.
      r.resize(c.small_cols - 1, c.small_rows);
      vt.resize(c.small_cols - 1, c.small_rows);
      scramble(vt);
      frame(r, s, vt);
      EXPECT_TRUE(shows_notice(vt, large_cols)) << "after another small size";
      r.repaint();
      scramble(vt);
      frame(r, s, vt);
      EXPECT_TRUE(shows_notice(vt, large_cols)) << "after a repaint";

      // Large enough again (and larger): the whole screen, changes included.
      for (Size back : {Size{c.mode, large_cols, 25}, Size{c.mode, 100, 30}}) {
        r.resize(back.cols, back.rows);
        vt.resize(back.cols, back.rows);
        frame(r, s, vt);
        ASSERT_TRUE(shows_model(vt, s)) << describe(back);
        r.resize(c.small_cols, c.small_rows);
        vt.resize(c.small_cols, c.small_rows);
        frame(r, s, vt);
        EXPECT_TRUE(shows_notice(vt, large_cols));
      }
    }
  }
}

TEST(Render, ModeThatFitsReplacesTheNotice) {
  std::mt19937 rng(8);
  pc::Renderer r({});
  r.resize(60, 25);
  VtermScreen vt(60, 25);
  pc::Screen s;
  random_screen(s, 3, rng);
  frame(r, s, vt);
  EXPECT_TRUE(shows_notice(vt, 80));
  random_screen(s, 1, rng);
  frame(r, s, vt);
  EXPECT_TRUE(shows_model(vt, s)) << "40 columns fit in 60";
  random_screen(s, 3, rng);
  frame(r, s, vt);
  EXPECT_TRUE(shows_notice(vt, 80));
}

// Brown is where the colour depths differ: ANSI 3 is yellow on most terminals,
// so a 256-colour terminal gets its entry 130 and a 24-bit one the exact PC
// brown.
TEST(Render, BrownAtEachColourDepth) {
  struct Case {
    ColourDepth depth;
    const char *fg, *bg;  // what the output must contain; null: nothing special
  } cases[] = {
      {ColourDepth::ansi16, nullptr, nullptr},
      {ColourDepth::ansi256, "38;5;130", "48;5;130"},
      {ColourDepth::truecolor, "38;2;170;85;0", "48;2;170;85;0"},
  };
  for (const auto& c : cases) {
    for (bool bce : {true, false}) {
      SCOPED_TRACE(describe(pc::TermCaps{c.depth, bce}));
      pc::Renderer r({c.depth, bce});
      r.resize(80, 25);
      VtermScreen vt(80, 25);
      pc::Screen s;
      s.ch[2][3] = ' ';
      s.attr[2][3] = 0x67;  // a brown blank
      s.ch[4][5] = 'A';
      s.attr[4][5] = 0x16;  // brown on blue
      s.ch[4][6] = 'B';
      s.attr[4][6] = 0x0E;  // yellow, the bright brown, is not brown
      std::string out = frame(r, s, vt);
      if (c.fg) {
        EXPECT_NE(out.find(c.fg), std::string::npos) << visible(out);
        EXPECT_NE(out.find(c.bg), std::string::npos) << visible(out);
      } else {
        EXPECT_EQ(out.find("5;130"), std::string::npos) << visible(out);
      }
      EXPECT_EQ(vt.cell(4, 3).bg, 6);
      EXPECT_EQ(vt.cell(6, 5).fg, 6);
      EXPECT_EQ(vt.cell(7, 5).fg, 14);
      EXPECT_TRUE(shows_model(vt, s));
    }
  }
}

TEST(CapsFromEnv, ColourDepthAndErase) {
  struct Case {
    const char *term, *colorterm;
    ColourDepth depth;
    bool bce;
  } cases[] = {
      {"xterm-256color", nullptr, ColourDepth::ansi256, true},
      {"xterm", nullptr, ColourDepth::ansi16, true},
      {"linux", nullptr, ColourDepth::ansi16, true},
      {"screen", nullptr, ColourDepth::ansi16, false},
      {"screen-256color", nullptr, ColourDepth::ansi256, false},
      {"screen.xterm-256color", nullptr, ColourDepth::ansi256, false},
      {"tmux-256color", nullptr, ColourDepth::ansi256, true},
      {"xterm-256color", "truecolor", ColourDepth::truecolor, true},
      {"xterm", "24bit", ColourDepth::truecolor, true},
      {"screen", "truecolor", ColourDepth::truecolor, false},
      {"xterm-256color", "", ColourDepth::ansi256, true},
      {"xterm", "yes", ColourDepth::ansi16, true},
      {nullptr, "truecolor", ColourDepth::truecolor, true},
      {nullptr, nullptr, ColourDepth::ansi16, true},
      {"", nullptr, ColourDepth::ansi16, true},
  };
  for (const auto& c : cases) {
    const pc::TermCaps caps = pc::caps_from_env(c.term, c.colorterm);
    EXPECT_EQ(caps.depth, c.depth)
        << (c.term ? c.term : "(null)") << ", " << (c.colorterm ? c.colorterm : "(null)");
    EXPECT_EQ(caps.bce, c.bce) << (c.term ? c.term : "(null)");
  }
}

}  // namespace
