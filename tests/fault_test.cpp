// The real program on a pseudo-terminal when things go wrong around it: a
// signal or the ending key at any point of its life, the terminal hung up,
// input ended, output blocked or gone, the window resized without pause,
// keys typed before it was ready or pasted in bulk, and every kind of
// sequence a terminal sends mixed into the answers. Each ending is timed and
// its CPU counted only to catch a program that hangs or spins; the terminal
// is then checked as the shell would find it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "testkit/pty_helpers.h"
#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

namespace testkit {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' own start-up, counted in a run whose event comes before
// the program has started.
constexpr double kStartUpCpuMs = 100;
#else
constexpr double kStartUpCpuMs = 0;
#endif

// Bounds that only catch a program that hangs or spins.
constexpr double kExitMs = 1000;
constexpr double kQuietCpuMs = 20;  // after a hang-up or the end of input
constexpr double kCpuMs = 100;      // after any other ending

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// How the child ended after an event, and what it cost from the event on.
struct Ending {
  std::optional<int> status;
  double exit_ms = -1;
  double cpu_ms = -1;
};

// Runs `event`, then waits for the child to end.
Ending end_by(PtySession& p, const std::function<void()>& event) {
  const double cpu_before = p.cpu_ms();
  const Clock::time_point t0 = Clock::now();
  event();
  Ending e;
  e.status = p.wait_exit(3000);
  if (e.status) {
    e.exit_ms = ms_between(t0, p.ended_at());
    e.cpu_ms = p.cpu_ms() - cpu_before;
  }
  return e;
}

void report(const std::string& name, const Ending& e) {
  const int code = e.status && WIFEXITED(*e.status) ? WEXITSTATUS(*e.status) : -1;
  std::printf("[ figures  ] %-40s exit %3d after %6.1f ms, %5.2f ms CPU\n", name.c_str(), code,
              e.exit_ms, e.cpu_ms);
}

std::string test_name() {
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(t->test_suite_name()) + "." + t->name();
}

testing::AssertionResult exited_with_one_of(std::optional<int> status,
                                            const std::vector<int>& codes) {
  for (int code : codes)
    if (exited_with(status, code)) return testing::AssertionSuccess();
  return exited_with(status, codes.front());
}

// The process state letter from /proc/<pid>/stat: 'T' once stopped.
char process_state(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  const size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

bool wait_for_state(pid_t pid, char want) {
  for (int i = 0; i < 300; ++i) {
    if (process_state(pid) == want) return true;
    usleep(10000);
  }
  return false;
}

// ---- The terminal after the program ------------------------------------------

testing::AssertionResult same_modes(const termios& got, const termios& want) {
  std::ostringstream diff;
  diff << std::hex;
  if (got.c_iflag != want.c_iflag) diff << " c_iflag " << got.c_iflag << " not " << want.c_iflag;
  if (got.c_oflag != want.c_oflag) diff << " c_oflag " << got.c_oflag << " not " << want.c_oflag;
  if (got.c_cflag != want.c_cflag) diff << " c_cflag " << got.c_cflag << " not " << want.c_cflag;
  if (got.c_lflag != want.c_lflag) diff << " c_lflag " << got.c_lflag << " not " << want.c_lflag;
  for (int i = 0; i < NCCS; ++i)
    if (got.c_cc[i] != want.c_cc[i])
      diff << " c_cc[" << std::dec << i << "] " << std::hex << int{got.c_cc[i]} << " not "
           << int{want.c_cc[i]};
  if (diff.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "modes changed:" << diff.str();
}

testing::AssertionResult same_status_flags(const PtySession& p) {
  const int now = fcntl(p.slave_fd(), F_GETFL);
  if (now == p.status_flags_at_start()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << std::hex << "file status flags " << now << ", were " << p.status_flags_at_start();
}

// The cursor visible, and the pen reset: a shell's prompt, shown where the
// cursor was left, comes out in the terminal's own colours, not blinking.
// Fed to the very screen the program drew on, so whatever state its last
// bytes left (even a cut-off frame) is what the prompt meets.
testing::AssertionResult prompt_shows_plain(PtySession& p) {
  if (!p.screen().cursor_visible()) return testing::AssertionFailure() << "cursor hidden";
  const int col = p.screen().cursor_col(), row = p.screen().cursor_row();
  p.feed_screen("$");
  const Cell c = p.screen().cell(col, row);
  if (c.ch == U'$' && c.fg == -1 && c.bg == -1 && !c.blink && !c.bold)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the prompt shows as " << describe(c);
}

// Everything the program changed on a terminal it still had: its modes and
// the shared file status flags as they were, the screen cleared with the
// cursor at the top left, a plain prompt.
void expect_terminal_given_back(PtySession& p) {
  EXPECT_TRUE(same_modes(p.termios_now(), p.termios_at_start()));
  EXPECT_TRUE(same_status_flags(p));
  EXPECT_TRUE(cleared(p.screen()));
  EXPECT_TRUE(prompt_shows_plain(p));
}

// ---- Events at each point of the program's life ------------------------------

enum class Event { kKeyF, kKeyf, kSigterm, kSigint, kSigquit, kSighup, kStopThenCont };
enum class Point { kMenu, kInAnAnswer, kBetweenDrills, kDuringARepaint };

std::string event_name(Event e) {
  switch (e) {
    case Event::kKeyF: return "KeyF";
    case Event::kKeyf: return "Keyf";
    case Event::kSigterm: return "Sigterm";
    case Event::kSigint: return "Sigint";
    case Event::kSigquit: return "Sigquit";
    case Event::kSighup: return "Sighup";
    case Event::kStopThenCont: return "StopThenCont";
  }
  return "?";
}

std::string point_name(Point p) {
  switch (p) {
    case Point::kMenu: return "AtTheMenu";
    case Point::kInAnAnswer: return "InAnAnswer";
    case Point::kBetweenDrills: return "BetweenDrills";
    case Point::kDuringARepaint: return "DuringARepaint";
  }
  return "?";
}

// Failure messages name the case rather than dump its bytes.
void PrintTo(Event e, std::ostream* os) {
  *os << event_name(e);
}
void PrintTo(Point p, std::ostream* os) {
  *os << point_name(p);
}

int signal_of(Event e) {
  switch (e) {
    case Event::kSigterm: return SIGTERM;
    case Event::kSigint: return SIGINT;
    case Event::kSigquit: return SIGQUIT;
    case Event::kSighup: return SIGHUP;
    default: return 0;
  }
}

using EventAt = std::tuple<Event, Point>;

class FaultEvent : public testing::TestWithParam<EventAt> {};

// Where the program is, and the keys that brought it there, for the model.
struct Progress {
  std::string codes;
  long seed = 0;
};

// Menu: waiting for a level. In an answer: "ab" typed into the drill's
// first field, no Enter yet. Between drills: all thirty answers given, the
// final screen waiting for M, C or F. During a repaint: the final screen,
// then a burst of new window sizes, left unread, so that the event meets
// the program while it makes and writes whole screens.
void bring_to(PtySession& p, Point point, Progress& at) {
  ASSERT_TRUE(comes_to_show(p, model_after("")));
  if (point == Point::kMenu) return;
  const long since = std::time(nullptr);
  at.codes = "1";
  p.send(at.codes);
  ASSERT_TRUE(p.wait_until([](const VtermScreen& s) { return question_waits(s, 0); }))
      << p.screen().dump();
  const std::string more = point == Point::kInAnAnswer ? "ab" : kEmptyAnswers;
  p.send(more);
  at.codes += more;
  ASSERT_TRUE(comes_to_show_drill(p, at.codes, since, &at.seed));
  if (point == Point::kDuringARepaint) {
    for (int i = 0; i < 4; ++i) p.resize(i % 2 ? 80 : 100, i % 2 ? 25 : 30);
  }
}

// The rest of the drill with empty answers, from an answer just begun.
void finish_drill(PtySession& p, Progress& at) {
  p.send(kEmptyAnswers);
  at.codes += kEmptyAnswers;
  wait_for_final_screen(p);
  ASSERT_TRUE(comes_to_show(p, model_after(at.codes, at.seed)));
}

// Stopped as by Ctrl+Z in a shell, which then takes the terminal: it
// writes over the screen and puts its own modes back. Continued, the program
// must take raw mode again and repaint all of it.
void stop_and_continue(PtySession& p, const Progress& at) {
  p.kill(SIGSTOP);
  ASSERT_TRUE(wait_for_state(p.pid(), 'T')) << "not stopped";
  const std::string shell = "\x1b[0m\x1b[H\x1b[2J[1]+  Stopped   verbos\r\n$ fg\r\n";
  ASSERT_EQ(write(p.slave_fd(), shell.data(), shell.size()), static_cast<ssize_t>(shell.size()));
  ASSERT_EQ(tcsetattr(p.slave_fd(), TCSANOW, &p.termios_at_start()), 0);
  ASSERT_TRUE(p.wait_text(1, 1, "[1]+  Stopped")) << p.screen().dump();
  p.kill(SIGCONT);
  EXPECT_TRUE(comes_to_show(p, model_after(at.codes, at.seed)));
  EXPECT_TRUE(in_raw_mode(p.termios_now()));
}

// F in an answer is a letter of the answer, not the ending: the drill goes
// on with it in the field, and F ends the program only once the drill is
// done. A stopped and continued program is ended the same way, so that
// both cases end through the ending key and leave the terminal cleared.
TEST_P(FaultEvent, EndsCleanlyWithItsStatus) {
  const auto [event, point] = GetParam();
  PtyOptions o;
  o.keep_slave = true;
  PtySession p(o);
  Progress at;
  bring_to(p, point, at);
  if (HasFatalFailure()) return;

  const int sig = signal_of(event);
  const std::string key = event == Event::kKeyf ? "f" : "F";  // unless a signal ends it
  if (event == Event::kStopThenCont) {
    stop_and_continue(p, at);
    if (HasFatalFailure()) return;
  }
  if (!sig && point == Point::kInAnAnswer) {
    if (event != Event::kStopThenCont) {
      p.send(key);
      at.codes += key;
      EXPECT_TRUE(comes_to_show(p, model_after(at.codes, at.seed)));
      EXPECT_FALSE(p.wait_exit(0)) << "ended by an F typed into an answer";
    }
    finish_drill(p, at);
    if (HasFatalFailure()) return;
  }

  const Ending e = end_by(p, [&] {
    if (sig)
      p.kill(sig);
    else
      p.send(key);
  });
  report(test_name(), e);
  EXPECT_TRUE(exited_with(e.status, sig ? 128 + sig : 0));
  EXPECT_LT(e.exit_ms, kExitMs);
  EXPECT_LE(e.cpu_ms, kCpuMs);
  expect_terminal_given_back(p);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPoint, FaultEvent,
    testing::Combine(testing::Values(Event::kKeyF, Event::kKeyf, Event::kSigterm, Event::kSigint,
                                     Event::kSigquit, Event::kSighup, Event::kStopThenCont),
                     testing::Values(Point::kMenu, Point::kInAnAnswer, Point::kBetweenDrills,
                                     Point::kDuringARepaint)),
    [](const testing::TestParamInfo<EventAt>& info) {
      return event_name(std::get<0>(info.param)) + "_" + point_name(std::get<1>(info.param));
    });

// ---- The terminal lost ---------------------------------------------------------

// True once the terminal takes no more output: a write of a NUL (which a
// terminal ignores) through an opening of its own, non-blocking, finds no
// room. The program, writing to the same terminal, is then blocked too.
bool output_full(const PtySession& p) {
  const char* name = ttyname(p.slave_fd());
  if (!name) return false;
  const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool full = write(fd, "", 1) < 0 && errno == EAGAIN;
  close(fd);
  return full;
}

// Whole repaints asked for by resizes, nobody reading them, until the
// terminal is full; one more so that a frame is surely waiting to go out.
void stall_output(PtySession& p) {
  bool full = false;
  for (int i = 0; i < 2000 && !full; ++i) {
    p.resize(i % 2 ? 80 : 100, i % 2 ? 25 : 30);
    usleep(1000);
    full = output_full(p);
  }
  ASSERT_TRUE(full) << "the terminal still takes output";
  p.resize(100, 30);
  usleep(20000);
}

struct Loss {
  const char* name;
  void (*configure)(PtyOptions&) = nullptr;
  // Done at the menu before the event, untimed.
  void (*prepare)(PtySession&) = nullptr;
  // The event; none when it is there from the start (standard input at end
  // of file, standard output a closed pipe), which is then timed from the
  // spawn.
  void (*event)(PtySession&) = nullptr;
  std::vector<int> statuses;
  double cpu_ms = kQuietCpuMs;
  // The terminal is still there to check: not hung up.
  bool terminal_kept = true;
  // The program's last output could reach the terminal.
  bool screen_reached = true;
};

void hang_up(PtySession& p) {
  p.close_master();
}

const Loss kLosses[] = {
    // A hang-up reaches the program twice, as SIGHUP and as its read
    // failing; which it sees first is the kernel's race, so either status.
    {.name = "HangUp",
     .event = hang_up,
     .statuses = {1, 128 + SIGHUP},
     .terminal_kept = false,
     .screen_reached = false},
    {.name = "HangUpWithSighupIgnored",
     .configure = [](PtyOptions& o) { o.ignore_sighup = true; },
     .event = hang_up,
     .statuses = {1},
     .terminal_kept = false,
     .screen_reached = false},
    {.name = "StdinAtEndOfFile",
     .configure = [](PtyOptions& o) { o.stdin_null = true; },
     .statuses = {1},
     .cpu_ms = kQuietCpuMs + kStartUpCpuMs},
    {.name = "StdinPipeCloses",
     .configure = [](PtyOptions& o) { o.stdin_pipe = true; },
     .event = [](PtySession& p) { p.close_stdin(); },
     .statuses = {1}},
    // The resizes cost the program CPU that is not the ending's: only the
    // signal is timed. The terminal starts reading again as the signal goes
    // out, and the ending, which waits briefly for room, still reaches it.
    {.name = "OutputStalledThenSigterm",
     .prepare = stall_output,
     .event = [](PtySession& p) { p.kill(SIGTERM); },
     .statuses = {128 + SIGTERM},
     .cpu_ms = kCpuMs},
    // Nothing of the program's reaches the terminal but its modes.
    {.name = "StdoutClosedPipe",
     .configure = [](PtyOptions& o) { o.stdout_broken_pipe = true; },
     .statuses = {1},
     .cpu_ms = kCpuMs + kStartUpCpuMs,
     .screen_reached = false},
};

void PrintTo(const Loss& loss, std::ostream* os) {
  *os << loss.name;
}

class FaultLoss : public testing::TestWithParam<Loss> {};

TEST_P(FaultLoss, EndsAtOnceWithoutSpinning) {
  const Loss& loss = GetParam();
  PtyOptions o;
  o.keep_slave = true;
  if (loss.configure) loss.configure(o);
  const Clock::time_point spawned = Clock::now();
  PtySession p(o);
  Ending e;
  if (loss.event) {
    ASSERT_TRUE(comes_to_show(p, model_after("")));
    if (loss.prepare) loss.prepare(p);
    if (HasFatalFailure()) return;
    e = end_by(p, [&] { loss.event(p); });
  } else {
    e.status = p.wait_exit(3000);
    if (e.status) {
      e.exit_ms = ms_between(spawned, p.ended_at());
      e.cpu_ms = p.cpu_ms();
    }
  }
  report(test_name(), e);
  EXPECT_TRUE(exited_with_one_of(e.status, loss.statuses));
  EXPECT_LT(e.exit_ms, kExitMs);
  EXPECT_LE(e.cpu_ms, loss.cpu_ms);
  EXPECT_TRUE(same_status_flags(p));
  if (loss.terminal_kept) {
    EXPECT_TRUE(same_modes(p.termios_now(), p.termios_at_start()));
  }
  if (loss.screen_reached) {
    EXPECT_TRUE(prompt_shows_plain(p));
  }
}

INSTANTIATE_TEST_SUITE_P(Every, FaultLoss, testing::ValuesIn(kLosses),
                         [](const testing::TestParamInfo<Loss>& info) { return info.param.name; });

// ---- Keys that must all arrive, and nothing else ---------------------------------

// What the program takes from typed bytes that are plain keys: Backspace
// (127) is code 8, every other byte itself.
std::string codes_of(std::string_view typed) {
  std::string codes(typed);
  for (char& c : codes)
    if (c == '\x7f') c = 8;
  return codes;
}

// A whole drill's answers typed while the window takes hundreds of sizes,
// from 1 x 1 to larger than the screen, each a full repaint or the notice:
// every key counts, in order, and the last size shows the screen whole.
TEST(FaultResizeStorm, EveryKeyTypedMeanwhileCounts) {
  PtySession p;
  ASSERT_TRUE(comes_to_show(p, model_after("")));
  std::mt19937 random(20240611);
  auto pick = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  std::string typed = "1";
  for (int field = 0; field < 30; ++field) {
    const int letters = pick(0, 8);
    for (int i = 0; i < letters; ++i) typed += static_cast<char>('a' + pick(0, 25));
    if (letters > 0 && pick(0, 3) == 0) typed += '\x7f';
    typed += '\r';
  }
  const long since = std::time(nullptr);
  constexpr int kSizes = 400;
  size_t sent = 0;
  for (int i = 0; i < kSizes; ++i) {
    if (i % 50 == 10)
      p.resize(1, 1);
    else if (i % 50 == 30)
      p.resize(80, 25);
    else
      p.resize(pick(1, 120), pick(1, 40));
    // The keys spread over the sizes; the output is read now and then, so
    // the program is sometimes blocked writing and sometimes not.
    const size_t due = typed.size() * (i + 1) / kSizes;
    if (due > sent) {
      ASSERT_TRUE(p.send(typed.substr(sent, due - sent)));
      sent = due;
    }
    if (i % 7 == 0) p.settle(1);
  }
  p.resize(80, 25);
  wait_for_final_screen(p);
  EXPECT_TRUE(comes_to_show_drill(p, codes_of(typed), since)) << "typed: " << typed;
}

// Keys typed before the program has put the terminal in raw mode (written
// right after the spawn, before any output) wait in the terminal's line
// buffer and must still count; then ten kilobytes pasted at once, more than
// the terminal buffers, each answer typed and erased over and over beyond
// the field's 27 characters before its last word.
TEST(FaultKeys, TypedBeforeRawModeAndPastedInBulkAllCount) {
  const long since = std::time(nullptr);
  PtySession p;
  const std::string early = "1early";  // only letters: the line discipline still edits
  ASSERT_TRUE(p.send(early));
  ASSERT_TRUE(p.wait_until([](const VtermScreen& s) { return question_waits(s, 0); }))
      << p.screen().dump();
  const bool came_before_raw_mode = p.output_since(0).rfind(early, 0) == 0;  // echoed

  std::string paste = "\r";  // ends the first answer, "early"
  for (int field = 1; field < 30; ++field) {
    for (int round = 0; round < 5; ++round)
      paste += std::string("abcdefghijklmnopqrstuvwxyzabcd") + std::string(30, '\x7f');
    paste += std::string("qrstuvwxyzabcde") + std::string(15, '\x7f');
    paste += "answer" + std::string(1, static_cast<char>('a' + field % 26)) + "\r";
  }
  ASSERT_GT(paste.size(), 9500u);
  ASSERT_TRUE(p.send(paste));
  wait_for_final_screen(p);
  EXPECT_TRUE(comes_to_show_drill(p, early + codes_of(paste), since))
      << (came_before_raw_mode ? "typed before raw mode" : "typed after raw mode");
  std::printf("[ figures  ] early keys %s raw mode, paste of %zu bytes\n",
              came_before_raw_mode ? "before" : "after", paste.size());
}

// One item of what a terminal may send into an answer field, and the
// characters it leaves there.
struct Sent {
  std::string bytes;
  std::string leaves;
};

// Everything from the terminal's key tables that is no character: arrows,
// editing and function keys in their CSI, SS3, rxvt and Linux console
// forms with every modifier, Alt before a sequence, mouse, focus and paste
// reports, answers to queries, unknown and over-long sequences. All leave
// the field as it was. Left and Backspace erase, so each comes after a
// letter of its own; the keypad in application mode types what its keys
// show; the text between paste brackets is typed.
std::vector<Sent> terminal_noise() {
  std::vector<Sent> out;
  auto none = [&](const std::string& b) { out.push_back({b, ""}); };
  const std::vector<std::string> mods = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "16"};
  for (char f : std::string("ABCHFPQRSZ")) {
    none(std::string("\x1b[") + f);
    for (const std::string& m : mods) none("\x1b[1;" + m + f);
  }
  // Left with Shift (or no modifier) erases; with any other it does not.
  for (const std::string& m : mods)
    if (m != "2") none("\x1b[1;" + m + "D");
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24}) {
    const std::string num = std::to_string(n);
    none("\x1b[" + num + "~");
    for (const std::string& m : mods) none("\x1b[" + num + ";" + m + "~");
    for (char f : std::string("^$@")) none("\x1b[" + num + f);  // rxvt's modified keys
  }
  for (char f : std::string("abc")) none(std::string("\x1b[") + f);  // rxvt Shift+arrows
  for (char f : std::string("ABCHFPQRS")) {
    none(std::string("\x1bO") + f);
    for (const char* m : {"2", "3", "5", "6", "8"}) none(std::string("\x1bO") + m + f);
  }
  for (const char* m : {"3", "5", "6", "8"}) none(std::string("\x1bO") + m + "D");
  for (char f : std::string("abcd")) none(std::string("\x1bO") + f);  // rxvt Ctrl+arrows
  for (char f : std::string("ABCDE")) none(std::string("\x1b[[") + f);
  for (const char* s : {"\x1b\x1b[A", "\x1b\x1b[D", "\x1b\x1bOP", "\x1b\x1b[3~", "\x1b\x1b[1;5C"})
    none(s);
  // Reports and unknown sequences.
  for (const char* s :
       {"\x1b[Mabc", "\x1b[M \xff\xff", "\x1b[<0;10;5M", "\x1b[<0;10;5m", "\x1b[<64;120;40M",
        "\x1b[I", "\x1b[O", "\x1b[99~", "\x1b[1;2;3;4;5z", "\x1b[?1;2c", "\x1b[5;10R", "\x1b[2;1$y",
        "\x1b]11;rgb:0000/0000/aaaa\x07", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"})
    none(s);
  none("\x1b[" + std::string(100, '1') + "~");
  std::string params;
  for (int i = 0; i < 50; ++i) params += "1;";
  none("\x1b[" + params + "A");
  none("\x1bO" + std::string(100, '5') + "A");
  // Each eraser takes back a letter typed just before it, as Backspace
  // would: the field loses the letter, the screen keeps its erased cell.
  for (const char* s : {"\x1b[D", "\x1bOD", "\x1b[1;2D", "\x1b[1D", "\x1b[1;1D", "\x1b[d",
                        "\x1bO2D", "\x7f", "\x08"})
    out.push_back({std::string("z") + s, "z\b"});
  const std::string keypad = "pqrstuvwxykmjonlX", shows = "0123456789+-*/.,=";
  for (size_t i = 0; i < keypad.size(); ++i)
    out.push_back({std::string("\x1bO") + keypad[i], std::string(1, shows[i])});
  out.push_back({"\x1b[200~pasted\x1b[201~", "pasted"});
  out.push_back({"\x1b[200~ok\x1b[201~", "ok"});
  return out;
}

TEST(FaultKeys, AnswerFieldsHoldOnlyTheLettersAmongAllTerminalSequences) {
  const std::vector<Sent> noise = terminal_noise();
  // Dealt round the thirty fields, a letter before every other item and
  // always after a whole sequence, never after a bare Escape. At most 24
  // characters a field, so even with an eraser's own letter the field, which
  // takes 27, never refused a letter that an eraser then took back.
  std::vector<std::string> typed(30), kept(30);
  for (size_t k = 0; k < noise.size(); ++k) {
    const size_t field = k % 30, round = k / 30;
    if (round % 2 == 0) {
      const char letter = static_cast<char>('a' + (field + round) % 26);
      typed[field] += letter;
      kept[field] += letter;
    }
    typed[field] += noise[k].bytes;
    kept[field] += noise[k].leaves;
  }
  for (int field = 0; field < 30; ++field) {
    ASSERT_LE(kept[field].size(), 24u) << "field " << field;
    typed[field] += "\r";
    kept[field] += "\r";
  }

  PtySession p;
  ASSERT_TRUE(comes_to_show(p, model_after("")));
  const long since = std::time(nullptr);
  p.send("1");
  std::string codes = "1";
  // A question's three answers in one write, well within what the terminal
  // holds at once, so no sequence is split by a pause long enough to look
  // like an Escape typed alone.
  for (int q = 0; q < 10; ++q) {
    SCOPED_TRACE("question " + std::to_string(q));
    ASSERT_TRUE(p.wait_until([q](const VtermScreen& s) { return question_waits(s, q); }))
        << p.screen().dump();
    const std::string answers = typed[3 * q] + typed[3 * q + 1] + typed[3 * q + 2];
    ASSERT_LT(answers.size(), 4000u);
    ASSERT_TRUE(p.send(answers));
    codes += kept[3 * q] + kept[3 * q + 1] + kept[3 * q + 2];
  }
  wait_for_final_screen(p);
  EXPECT_TRUE(comes_to_show_drill(p, codes, since));
}

}  // namespace
}  // namespace testkit
