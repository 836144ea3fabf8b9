// The real program on a pseudo-terminal, its screen read back by a terminal
// emulator: what a pupil sees from the first screen to the shell prompt after
// it. Where the screen model can say what the terminal should show, the same
// keys are run on the model in this process and the two pictures are compared
// cell by cell, so a fault in the terminal layer cannot hide behind screens
// that are right on the model.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cells.h"
#include "console/cp437.h"
#include "hosts/terminal/render.h"
#include "testkit/pty_helpers.h"
#include "testkit/pty_session.h"
#include "testkit/script_host.h"
#include "testkit/vterm_screen.h"
#include "verbs/levels.h"

namespace testkit {
namespace {

const char kHeader[] =
    "INFINITIVE          SIMPLE PAST         PAST PARTICIPLE     MEANING             ";
const char* const kLabels[4] = {"1º de 1º Ciclo", "2º de 1º Ciclo", "1º de 2º Ciclo",
                                "2º de 2º Ciclo"};

using Verb = std::array<std::string, 4>;  // the four forms, as code page 437 bytes

std::vector<Verb> level_verbs(int level) {
  Fresh f;
  load_level(level);
  std::vector<Verb> verbs;
  for (int v = 0; v < filas; ++v)
    verbs.push_back({ingles[4 * v], ingles[4 * v + 1], ingles[4 * v + 2], ingles[4 * v + 3]});
  return verbs;
}

std::string utf8(std::string_view cp437) {
  std::string out;
  pc::append_cp437_utf8(out, cp437);
  return out;
}

// ---- Reading the drill off the terminal ----------------------------------

// The text from `col` on `row`, as far as its cells have background `bg`,
// within one 20-column block, as code page 437 bytes.
std::string text_on(const VtermScreen& s, int col, int row, int bg) {
  std::string out;
  for (int c = col; c < col + 20 && c <= s.cols() && s.cell(c, row).bg == bg; ++c) {
    int b = pc::cp437_from_unicode(s.cell(c, row).ch);
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

// ---- The menu --------------------------------------------------------------

struct Terminal {
  const char* name;
  const char* term;
  const char* colorterm;
  // How the menu's brown background is asked for; the emulator reads ANSI
  // yellow and the 256-colour brown alike, so the palette shows only here.
  const char* brown;
};

const Terminal kTerminals[] = {
    {"24-bit colour", "xterm-256color", "truecolor", "48;2;170;85;0"},
    {"256 colours", "xterm-256color", "", "48;5;130"},
    {"16 colours", "xterm", "", "43"},
    {"no background colour erase", "screen", "", "43"},
};

// The parameters of every control sequence in `out` that begins `start`
// and ends in `final`, in order.
std::vector<std::string_view> sequences(std::string_view out, std::string_view start, char final) {
  std::vector<std::string_view> found;
  for (size_t at = out.find(start); at != std::string_view::npos; at = out.find(start, at + 1)) {
    const size_t from = at + start.size(), end = out.find_first_not_of("0123456789;", from);
    if (end != std::string_view::npos && out[end] == final)
      found.push_back(out.substr(from, end - from));
  }
  return found;
}

// The parameters of every colour sequence in `out`, each between semicolons
// (";1;48;5;130;"), so that one parameter group can be looked for whole.
std::vector<std::string> sgr_params(std::string_view out) {
  std::vector<std::string> found;
  for (std::string_view params : sequences(out, "\x1b[", 'm'))
    found.push_back(";" + std::string(params) + ";");
  return found;
}

bool sends_colour(std::string_view out, const std::string& group) {
  for (const std::string& p : sgr_params(out))
    if (p.find(";" + group + ";") != std::string::npos) return true;
  return false;
}

// A pseudo-terminal of `cols` x `rows`, with the default TERM.
PtyOptions sized(int cols, int rows) {
  PtyOptions o;
  o.cols = cols;
  o.rows = rows;
  return o;
}

PtyOptions on(const Terminal& t, int cols = 80, int rows = 25) {
  PtyOptions o = sized(cols, rows);
  o.term = t.term;
  o.colorterm = t.colorterm;
  return o;
}

TEST(TerminalMenu, ShowsTheModelOnEveryTerminalAndSize) {
  const pc::Screen menu = model_after("");
  for (const Terminal& t : kTerminals) {
    for (auto [cols, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
      SCOPED_TRACE(std::string(t.name) + " " + std::to_string(cols) + "x" + std::to_string(rows));
      PtySession p(on(t, cols, rows));
      EXPECT_TRUE(comes_to_show(p, menu));
      EXPECT_EQ(p.screen().cursor_col(), 20);
      EXPECT_EQ(p.screen().cursor_row(), 23);
      EXPECT_TRUE(in_raw_mode(p.termios_now()));
      EXPECT_TRUE(sends_colour(p.output_since(0), t.brown));
      if (std::string_view(t.brown) == "43") {
        EXPECT_FALSE(sends_colour(p.output_since(0), "38") || sends_colour(p.output_since(0), "48"))
            << "a colour beyond the sixteen";
      }
    }
  }
}

// The first keys can come before the menu is drawn, even before the program
// has its terminal in raw mode; they still count.
TEST(TerminalMenu, KeyTypedAtStartIsNotLost) {
  const long since = std::time(nullptr);
  PtySession p;
  p.send("1");
  EXPECT_TRUE(comes_to_show_drill(p, "1", since));
  EXPECT_TRUE(p.wait_text(33, 24, kLabels[0])) << p.screen().dump();
}

// Sent so that an Escape alone is not taken as the start of the next key:
// whatever reaches the program after it is harmless either way.
void send_lone_escape(PtySession& p) {
  p.settle();
  p.send("\x1b");
  p.settle(200);
  p.send("x");
  p.settle();
}

TEST(TerminalMenu, OtherKeysAndCtrlCChangeNothing) {
  const pc::Screen menu = model_after("");
  PtySession p;
  ASSERT_TRUE(comes_to_show(p, menu));
  const size_t mark = p.bytes_seen();
  // Ctrl+C, letters that act elsewhere, other digits, Enter, Space, Tab,
  // Backspace, Up, Right (second code 77, "M"), F1.
  p.send("\x03mMcC05\r \t\x7f\x1b[A\x1b[C\x1bOP");
  send_lone_escape(p);
  EXPECT_EQ(p.output_since(mark), "");
  EXPECT_TRUE(shows(p.screen(), menu));
  // Still waiting, and none of those keys went into the drill's first answer.
  const long since = std::time(nullptr);
  p.send("2");
  EXPECT_TRUE(comes_to_show_drill(p, "2", since));
}

TEST(TerminalMenu, SmallWindowShowsANoticeAndKeepsKeys) {
  const pc::Screen menu = model_after("");
  PtySession p;
  ASSERT_TRUE(comes_to_show(p, menu));
  for (auto [cols, rows] : {std::pair{39, 25}, std::pair{40, 24}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    p.resize(cols, rows);
    EXPECT_TRUE(p.wait_text(1, 1, "Ventana pequeña: amplíela a 40 x 25")) << p.screen().dump();
    p.resize(80, 25);
    EXPECT_TRUE(comes_to_show(p, menu));
  }
  // A level chosen while the window is too small: the drill needs 80
  // columns, so the notice asks for them, and the drill is there once the
  // window grows.
  p.resize(40, 24);
  ASSERT_TRUE(p.wait_text(1, 1, "Ventana pequeña")) << p.screen().dump();
  const long since = std::time(nullptr);
  p.send("1");
  EXPECT_TRUE(p.wait_text(1, 1, "Ventana pequeña: amplíela a 80 x 25")) << p.screen().dump();
  p.resize(100, 30);
  EXPECT_TRUE(comes_to_show_drill(p, "1", since));
}

// 60 columns take the menu but not the drill: the notice comes and goes with
// the screens, without any resize.
TEST(TerminalMenu, WindowBetweenTheTwoWidths) {
  const pc::Screen menu = model_after("");
  PtyOptions o;
  o.cols = 60;
  PtySession p(o);
  ASSERT_TRUE(comes_to_show(p, menu));
  p.send("1");
  EXPECT_TRUE(p.wait_text(1, 1, "Ventana pequeña: amplíela a 80 x 25")) << p.screen().dump();
  p.send(kEmptyAnswers);
  p.send("M");
  EXPECT_TRUE(comes_to_show(p, menu));
}

// ---- The drill -------------------------------------------------------------

TEST(TerminalDrill, EachLevelKeyOpensItsDrill) {
  for (int level = 1; level <= 4; ++level) {
    const Terminal& t = kTerminals[level - 1];
    SCOPED_TRACE("level " + std::to_string(level) + " on " + t.name);
    PtySession p(on(t));
    ASSERT_TRUE(comes_to_show(p, model_after("")));
    const long since = std::time(nullptr);
    const std::string key(1, static_cast<char>('0' + level));
    p.send(key);
    ASSERT_TRUE(p.wait_until([](const VtermScreen& s) { return question_waits(s, 0); }))
        << p.screen().dump();
    const VtermScreen& s = p.screen();
    EXPECT_EQ(s.row_text(1), kHeader);
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(s.cell(col, 1).bg, kLightGrey) << col;
      if (s.cell(col, 1).ch != U' ') {
        EXPECT_EQ(s.cell(col, 1).fg, kRed) << col;
      }
    }
    EXPECT_TRUE(p.wait_text(33, 24, kLabels[level - 1])) << s.dump();
    EXPECT_EQ(s.cell(33, 24).fg, kRed);
    EXPECT_EQ(s.cell(33, 24).bg, kLightGrey);
    EXPECT_EQ(s.cursor_col(), first_field_col(shown_column(s, 2)));
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_TRUE(comes_to_show_drill(p, key, since));
  }
}

TEST(TerminalDrill, RightAnswersTypedFromTheScreenCountNoErrors) {
  const std::vector<Verb> verbs = level_verbs(2);
  PtySession p;
  ASSERT_TRUE(comes_to_show(p, model_after("")));
  const long since = std::time(nullptr);
  std::string codes = "2";
  p.send(codes);
  // A shown form that belongs to more than one verb (a shared meaning) has
  // only the drawn verb's forms right, and the test cannot tell which one
  // was drawn: it types the first, which may cost that many errors.
  int may_miss = 0;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("question " + std::to_string(i));
    ASSERT_TRUE(p.wait_until([i](const VtermScreen& s) { return question_waits(s, i); }))
        << p.screen().dump();
    const int row = 2 * i + 2;
    const int shown = shown_column(p.screen(), row);
    const std::string form = text_on(p.screen(), 1 + 20 * shown, row, kMagenta);
    std::vector<const Verb*> owners;
    for (const Verb& v : verbs)
      if (v[shown] == form) owners.push_back(&v);
    ASSERT_FALSE(owners.empty()) << "shown: " << utf8(form);
    const Verb& typed = *owners.front();
    int worst = 0;
    for (const Verb* other : owners) {
      int differ = 0;
      for (int c = 0; c < 4; ++c) differ += c != shown && (*other)[c] != typed[c];
      worst = std::max(worst, differ);
    }
    may_miss += worst;
    std::string keys;
    for (int c = 0; c < 4; ++c) {
      if (c == shown) continue;
      keys += utf8(typed[c]) + "\r";  // ñ goes as the terminal sends it, in UTF-8
      codes += typed[c] + "\r";
    }
    p.send(keys);
  }
  wait_for_final_screen(p);
  std::optional<int> errors = error_count(p.screen());
  ASSERT_TRUE(errors) << p.screen().dump();
  if (may_miss == 0)
    EXPECT_EQ(*errors, 0) << p.screen().dump();
  else
    EXPECT_LE(*errors, may_miss) << p.screen().dump();
  EXPECT_TRUE(comes_to_show_drill(p, codes, since));
}

TEST(TerminalDrill, WrongAnswersAreCorrectedUnderTheirFields) {
  const std::vector<Verb> verbs = level_verbs(4);
  PtySession p;
  ASSERT_TRUE(comes_to_show(p, model_after("")));
  const long since = std::time(nullptr);
  p.send("4");
  ASSERT_TRUE(p.wait_until([](const VtermScreen& s) { return question_waits(s, 0); }));
  // The first field of every question gets "ñ", which no form is; the other
  // two stay empty. All typed ahead at once.
  std::string keys, codes = "4";
  for (int i = 0; i < 10; ++i) {
    keys += "ñ\r\r\r";
    codes += "\xA4\r\r\r";
  }
  p.send(keys);
  wait_for_final_screen(p);
  const VtermScreen& s = p.screen();
  EXPECT_EQ(error_count(s), 30) << s.dump();
  EXPECT_EQ(s.cell(35, 23).fg, kWhite);
  EXPECT_EQ(s.cell(35, 23).bg, kMagenta);
  EXPECT_TRUE(s.cell(35, 23).blink);
  EXPECT_EQ(s.cell(2, 25).bg, kGreen);
  EXPECT_TRUE(s.cell(2, 25).blink);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("question " + std::to_string(i));
    const int row = 2 * i + 2;
    const int shown = shown_column(s, row);
    ASSERT_GE(shown, 0) << s.dump();
    const Cell echo = s.cell(first_field_col(shown), row);
    EXPECT_EQ(echo.ch, U'ñ');
    EXPECT_EQ(echo.fg, kWhite);
    EXPECT_EQ(echo.bg, kBrown);
    // An empty answer paints nothing: its field stays in the screen's blue.
    const int last_field_col = shown == 3 ? 41 : 61;
    EXPECT_EQ(s.cell(last_field_col, row).ch, U' ');
    EXPECT_EQ(s.cell(last_field_col, row).bg, kBlue);
    // The corrections, with the shown form, are the four forms of one verb.
    Verb seen;
    seen[shown] = text_on(s, 1 + 20 * shown, row, kMagenta);
    for (int c = 0; c < 4; ++c) {
      if (c == shown) continue;
      const int col = 1 + 20 * c;
      seen[c] = text_on(s, col, row + 1, kRed);
      ASSERT_FALSE(seen[c].empty()) << "no correction at column " << col << "\n" << s.dump();
      for (size_t k = 0; k < seen[c].size(); ++k) {
        const Cell cell = s.cell(col + static_cast<int>(k), row + 1);
        EXPECT_EQ(cell.fg, kLightGreen) << col + k;
        EXPECT_TRUE(cell.blink) << col + k;
      }
    }
    bool found = false;
    for (const Verb& v : verbs) found = found || v == seen;
    EXPECT_TRUE(found) << utf8(seen[0]) << " | " << utf8(seen[1]) << " | " << utf8(seen[2]) << " | "
                       << utf8(seen[3]);
  }
  EXPECT_TRUE(comes_to_show_drill(p, codes, since));
}

// ---- Between drills ----------------------------------------------------------

TEST(TerminalAfterDrill, OtherKeysChangeNothingThenCAndMAct) {
  PtySession p;
  ASSERT_TRUE(comes_to_show(p, model_after("")));
  long since = std::time(nullptr);
  p.send("1");
  ASSERT_TRUE(p.wait_text(33, 24, kLabels[0])) << p.screen().dump();
  p.send(kEmptyAnswers);
  wait_for_final_screen(p);
  const std::string drill = "1" + kEmptyAnswers;
  long seed = 0;
  ASSERT_TRUE(comes_to_show_drill(p, drill, since, &seed));

  const size_t mark = p.bytes_seen();
  // Enter, Space, letters, every digit (menu keys elsewhere), Ctrl+C, Tab,
  // Backspace, Up (second code 72), F1, then Escape alone.
  p.send("x\r 0123456789\x03\t\x7f\x1b[A\x1bOPq");
  send_lone_escape(p);
  EXPECT_EQ(p.output_since(mark), "");
  EXPECT_TRUE(shows(p.screen(), model_after(drill, seed)));

  // C: another drill on the same level, with nothing of those keys in it.
  since = std::time(nullptr);
  p.send("C");
  EXPECT_TRUE(comes_to_show_drill(p, drill + "C", since));
  EXPECT_TRUE(p.wait_text(33, 24, kLabels[0])) << p.screen().dump();
  p.send(kEmptyAnswers);
  wait_for_final_screen(p);
  EXPECT_EQ(error_count(p.screen()), 30);
  EXPECT_TRUE(p.wait_text(33, 24, kLabels[0])) << p.screen().dump();

  // m: the menu again, which still takes a level.
  p.send("m");
  EXPECT_TRUE(comes_to_show(p, model_after("")));
  p.send("3");
  EXPECT_TRUE(p.wait_text(33, 24, kLabels[2])) << p.screen().dump();
}

TEST(TerminalEnd, FFromTheMenuOrAfterADrillLeavesTheTerminalClean) {
  struct Case {
    const char* name;
    bool after_drill;
    const char* key;
  } cases[] = {
      {"menu, F", false, "F"},
      {"menu, f", false, "f"},
      {"after a drill, F", true, "F"},
      {"after a drill, f", true, "f"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PtySession p;
    ASSERT_TRUE(comes_to_show(p, model_after("")));
    if (k.after_drill) {
      p.send("2" + kEmptyAnswers);
      wait_for_final_screen(p);
    }
    p.send(k.key);
    EXPECT_TRUE(ended_and_restored(p, p.wait_exit()));
  }
}

TEST(TerminalEnd, SignalsFromOutsideEndWithTheirStatus) {
  for (int sig : {SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    PtySession p;
    ASSERT_TRUE(comes_to_show(p, model_after("")));
    p.kill(sig);
    EXPECT_TRUE(exited_with(p.wait_exit(), 128 + sig));
    EXPECT_TRUE(cooked_again(p.termios_now()));
  }
}

TEST(TerminalEnd, HangUpEndsTheProgram) {
  // With SIGHUP ignored by whoever started it, the program learns of the
  // hang-up from its read failing instead.
  for (bool ignore_sighup : {false, true}) {
    SCOPED_TRACE(ignore_sighup ? "SIGHUP ignored" : "SIGHUP");
    PtyOptions o;
    o.ignore_sighup = ignore_sighup;
    PtySession p(o);
    ASSERT_TRUE(comes_to_show(p, model_after("")));
    p.close_master();
    std::optional<int> status = p.wait_exit();
    ASSERT_TRUE(status) << "still running after the hang-up";
    if (ignore_sighup)
      EXPECT_TRUE(exited_with(status, 1));
    else
      EXPECT_TRUE(exited_with(status, 128 + SIGHUP) || exited_with(status, 1));
  }
}

TEST(TerminalEnd, KeysFromAPipeUntilItCloses) {
  PtyOptions o;
  o.stdin_pipe = true;
  PtySession p(o);
  ASSERT_TRUE(comes_to_show(p, model_after("")));
  const long since = std::time(nullptr);
  ASSERT_TRUE(p.send_stdin("2"));
  EXPECT_TRUE(comes_to_show_drill(p, "2", since));
  // Standard input is no terminal, so the terminal's modes are left alone.
  EXPECT_TRUE(cooked_again(p.termios_now()));
  p.close_stdin();
  EXPECT_TRUE(exited_with(p.wait_exit(), 1));
  EXPECT_TRUE(cooked_again(p.termios_now()));
}

// ---- The window's size ---------------------------------------------------------
// A window too small for the screens is asked once, at the start, to grow
// (xterm's window operation 8), and given back its size at the end; the
// emulator here, like tmux, ignores the request, so the notice shows until
// the window is resized, as it would be by a terminal that grows.

std::string resize_to(int cols, int rows) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

// Every window resize the output asks for (ESC [ 8 ; rows ; cols t), in order.
std::vector<std::string> resizes_in(std::string_view out) {
  std::vector<std::string> found;
  for (std::string_view params : sequences(out, "\x1b[8;", 't'))
    found.push_back("\x1b[8;" + std::string(params) + "t");
  return found;
}

// The output asks for `grown` before any screen and gives back `start` after
// the ending, and asks for nothing else.
// Asked to grow to `grown` and given `start` back, or, with no `grown`,
// asked nothing.
testing::AssertionResult grown_and_given_back(std::string_view out, std::pair<int, int> start,
                                              std::optional<std::pair<int, int>> grown) {
  if (!grown) {
    if (resizes_in(out).empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "asked to grow where it fitted";
  }
  const std::string ask = resize_to(grown->first, grown->second);
  const std::string back = resize_to(start.first, start.second);
  const std::vector<std::string> want = {ask, back};
  if (const std::vector<std::string> got = resizes_in(out); got != want) {
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "asked for";
    for (const std::string& r : got) failure << " ESC" << r.substr(1);
    return failure << ", not ESC" << ask.substr(1) << " then ESC" << back.substr(1);
  }
  if (!out.starts_with(ask)) return testing::AssertionFailure() << "something before the request";
  if (!out.ends_with(pc::Renderer::kEnding.text + back))
    return testing::AssertionFailure() << "not given back after the ending";
  return testing::AssertionSuccess();
}

// What the window shows once the program has had its size: the menu where it
// fits, the notice otherwise.
testing::AssertionResult comes_to_show_menu_or_notice(PtySession& p, const pc::Screen& menu,
                                                      int cols, int rows) {
  if (pc::window_fits(menu, cols, rows)) return comes_to_show(p, menu);
  if (p.wait_text(1, 1, "Ventana pequeña")) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no notice\n" << p.screen().dump();
}

TEST(TerminalSize, ASmallWindowIsAskedToGrowAndGivenItsSizeBack) {
  struct Window {
    const char* name;
    int cols, rows;
    std::optional<std::pair<int, int>> grown;  // what the window is asked for
  } windows[] = {
      {"80 x 24, a new terminal's size", 80, 24, std::pair{80, 25}},
      {"the menu's 40 x 25", 40, 25, std::pair{80, 25}},
      {"wide and short", 100, 20, std::pair{100, 25}},
      {"narrow and tall", 60, 40, std::pair{80, 40}},
      {"80 x 25", 80, 25, std::nullopt},
      {"larger", 100, 30, std::nullopt},
  };
  const pc::Screen menu = model_after("");
  for (const Window& w : windows) {
    SCOPED_TRACE(w.name);
    PtySession p(sized(w.cols, w.rows));
    ASSERT_TRUE(comes_to_show_menu_or_notice(p, menu, w.cols, w.rows));
    if (w.grown) {
      // As a terminal that grows: the new size comes as a resize.
      p.resize(w.grown->first, w.grown->second);
      EXPECT_TRUE(comes_to_show(p, menu));
    }
    p.send("F");
    EXPECT_TRUE(ended_and_restored(p, p.wait_exit()));
    EXPECT_TRUE(grown_and_given_back(p.output_since(0), {w.cols, w.rows}, w.grown));
  }
}

// The size goes back however the program ends: a signal, the end of its
// input, a crash (whose handler gives it back itself).
TEST(TerminalSize, GivenBackOnEveryEnding) {
  struct Ending {
    const char* name;
    int signal;  // 0: standard input closes
    int status;  // the exit status, or the signal the program dies of
    bool dies;
  } endings[] = {
      {"SIGTERM", SIGTERM, 128 + SIGTERM, false}, {"SIGHUP", SIGHUP, 128 + SIGHUP, false},
      {"SIGINT", SIGINT, 128 + SIGINT, false},    {"end of input", 0, 1, false},
      {"SIGSEGV", SIGSEGV, SIGSEGV, true},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    PtyOptions o = sized(80, 24);
    o.stdin_pipe = e.signal == 0;
    PtySession p(o);
    ASSERT_TRUE(p.wait_text(1, 1, "Ventana pequeña")) << p.screen().dump();
    if (e.signal)
      p.kill(e.signal);
    else
      p.close_stdin();
    const std::optional<int> status = p.wait_exit();
    ASSERT_TRUE(status) << "still running";
    if (e.dies) {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == e.status)
          << "raw wait status " << *status;
    } else {
      EXPECT_TRUE(exited_with(status, e.status));
    }
    EXPECT_TRUE(grown_and_given_back(p.output_since(0), {o.cols, o.rows}, std::pair{80, 25}));
    EXPECT_TRUE(cooked_again(p.termios_now()));
  }
}

// A terminal that says its size is 0 x 0 has not been given one: the program
// draws as if the screen fitted, and has nothing to ask for.
TEST(TerminalSize, NotAskedWhereTheSizeIsUnknown) {
  PtySession p(sized(0, 0));
  ASSERT_TRUE(p.wait_until([&](const VtermScreen&) { return p.bytes_seen() > 0; }));
  p.send("F");
  EXPECT_TRUE(exited_with(p.wait_exit(), 0));
  EXPECT_TRUE(grown_and_given_back(p.output_since(0), {0, 0}, std::nullopt));
}

// Only the size at the start is asked about: a window the pupil makes
// smaller later is theirs, and what goes back is the size they started with.
TEST(TerminalSize, AskedOnlyOnceAtTheStart) {
  struct Run {
    const char* name;
    int cols, rows;
    std::vector<std::pair<int, int>> later;
    std::optional<std::pair<int, int>> grown;  // what the window is asked for
  } runs[] = {
      {"grown, then made smaller and larger",
       80,
       24,
       {{80, 25}, {70, 20}, {80, 25}},
       std::pair{80, 25}},
      {"large, then made smaller", 80, 25, {{70, 20}, {80, 25}}, std::nullopt},
  };
  const pc::Screen menu = model_after("");
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    PtySession p(sized(r.cols, r.rows));
    ASSERT_TRUE(comes_to_show_menu_or_notice(p, menu, r.cols, r.rows));
    for (auto [cols, rows] : r.later) {
      p.resize(cols, rows);
      EXPECT_TRUE(comes_to_show_menu_or_notice(p, menu, cols, rows));
    }
    p.send("F");
    EXPECT_TRUE(exited_with(p.wait_exit(), 0));
    EXPECT_TRUE(grown_and_given_back(p.output_since(0), {r.cols, r.rows}, r.grown));
  }
}

}  // namespace
}  // namespace testkit
