// The real program in real terminals that open at 80 x 24: xterm on a
// virtual X server, which grows its window when asked if its allowWindowOps
// resource lets it, and tmux, which ignores the request. Each terminal is
// read back by its own means: xterm prints its screen to a file through its
// print-screen sequence, tmux captures its pane. Every wait polls for what
// it expects, with a deadline that only catches a hang on a busy machine,
// never a measure of speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/cells.h"
#include "console/cp437.h"
#include "console/notice.h"
#include "testkit/pty_helpers.h"

namespace testkit {
namespace {

using Clock = std::chrono::steady_clock;
using Size = std::pair<int, int>;  // columns, rows

// What the terminals open at, as GNOME Terminal and xterm do, and what the
// program asks such a window for: the drill's size, which holds the menu too.
constexpr Size kNewTerminal{80, 24};
constexpr Size kGrown{pc::Screen::kMaxCols, pc::Screen::kRows};

// Long enough for an X server and a terminal to start on a busy machine.
constexpr std::chrono::seconds kDeadline{60};

// Polls until `done` holds; false once the deadline has passed.
bool eventually(const std::function<bool()>& done) {
  const Clock::time_point give_up = Clock::now() + kDeadline;
  while (!done()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string size_text(Size s) {
  return std::to_string(s.first) + " x " + std::to_string(s.second);
}

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream f(path);
  if (!f) return std::nullopt;
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

// ---- Programs around the test ----------------------------------------------------

// A folder of the test's own, removed with everything in it.
struct Folder {
  Folder() {
    char name[] = "/tmp/verbos-terminals-XXXXXX";
    path = mkdtemp(name) ? name : "";
    if (path.empty()) ADD_FAILURE() << "mkdtemp: " << strerror(errno);
  }
  ~Folder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  std::string path;
};

// Every program here gets this environment alone, so that none of the user's
// settings (X resources, tmux's configuration, the locale) plays a part.
std::vector<std::string> environment(const Folder& home, const std::string& display = "") {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + home.path,
                                  "LC_ALL=C.UTF-8", "TERM=xterm-256color"};
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

// Starts `argv`, its standard output to `out` (or where the test's goes) and
// its standard error to the test's; `fd3`, where given, is its descriptor 3.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out,
            int fd3 = -1) {
  std::vector<std::string> a = argv, e = env;
  std::vector<char*> args, envp;
  for (std::string& s : a) args.push_back(s.data());
  for (std::string& s : e) envp.push_back(s.data());
  args.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // away from the test's terminal, if it has one
    if (out >= 0) dup2(out, 1);
    // Kept open across exec even where the descriptor already was 3.
    if (fd3 >= 0 && dup2(fd3, 3) == 3) fcntl(3, F_SETFD, 0);
    close_range(fd3 >= 0 ? 4 : 3, ~0U, 0);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) ADD_FAILURE() << "fork: " << strerror(errno);
  return pid;
}

// Waits for `pid` to end, until the deadline; its wait status, if it did.
std::optional<int> reaped(pid_t pid) {
  int status = 0;
  if (eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) return status;
  return std::nullopt;
}

// A program left running for the test, asked to end with it and reaped.
class Running {
 public:
  Running(const std::vector<std::string>& argv, const std::vector<std::string>& env, int fd3 = -1)
      : pid_(start(argv, env, -1, fd3)) {}
  ~Running() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!reaped(pid_)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  pid_t pid_;
};

// Runs `argv` to its end: what it wrote, or nothing (and a failure) if it
// failed or did not end in time.
std::optional<std::string> output_of(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& env) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = start(argv, env, out[1]);
  close(out[1]);
  std::string text;
  const Clock::time_point give_up = Clock::now() + kDeadline;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  const std::optional<int> status = reaped(pid);
  if (!status) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    std::string command;
    for (const std::string& arg : argv) command += " " + arg;
    ADD_FAILURE() << "failed or did not end:" << command;
    return std::nullopt;
  }
  return text;
}

// ---- The program in a terminal ----------------------------------------------------

// What the terminal runs: the program, then its exit status written down,
// and the terminal kept open (cat reads it until it goes) so its size can be
// read after the program. The shell first writes its process id and, under
// xterm, its window. Each file appears whole, by a rename.
const char kWrapper[] =
    "echo $$ $WINDOWID > \"$1/shell.new\" && mv \"$1/shell.new\" \"$1/shell\"\n"
    "\"$0\"\n"
    "echo $? > \"$1/status.new\" && mv \"$1/status.new\" \"$1/status\"\n"
    "exec cat > /dev/null\n";

std::vector<std::string> wrapped_program(const Folder& folder) {
  return {"sh", "-c", kWrapper, VERBOS_BINARY, folder.path};
}

// The program's exit status, once it has ended.
std::optional<int> status_in(const Folder& folder) {
  const std::optional<std::string> text = read_whole(folder.path + "/status");
  if (!text) return std::nullopt;
  return std::stoi(*text);
}

// A screen as the terminals give it back in text: each row without its
// trailing blanks, and no blank rows at the end.
std::string trimmed(const std::string& rows) {
  std::istringstream in(rows);
  std::string out, row, blank_rows;
  while (std::getline(in, row)) {
    row.erase(row.find_last_not_of(' ') + 1);
    if (row.empty()) {
      blank_rows += '\n';
      continue;
    }
    out += blank_rows + row + '\n';
    blank_rows.clear();
  }
  return out;
}

std::string text_of(const pc::Screen& screen) {
  std::string rows;
  for (int r = 0; r < pc::Screen::kRows; ++r) {
    for (int c = 0; c < screen.cols; ++c) {
      const uint8_t ch = screen.ch[r][c];
      if (pc::is_blank(ch))
        rows += ' ';
      else
        pc::append_cp437_utf8(rows, ch);
    }
    rows += '\n';
  }
  return trimmed(rows);
}

// The notice that the menu's screen shows in a window too small for it.
std::string notice_for(const pc::Screen& screen) {
  std::string text;
  pc::append_cp437_utf8(text, pc::notice_text(screen.cols));
  return text + '\n';
}

// ---- xterm ----------------------------------------------------------------------

// A virtual X server of the test's own, on the first free display.
class XServer {
 public:
  explicit XServer(const Folder& folder) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    // It names its display on descriptor 3 once it takes connections.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                                             "-screen", "0", "1024x768x24"},
                    environment(folder), ready[1]);
    close(ready[1]);
    std::string number;
    char c;
    pollfd p{ready[0], POLLIN, 0};
    const int wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count();
    while (poll(&p, 1, wait_ms) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  // Empty if the server did not start.
  const std::string& display() const { return display_; }

 private:
  std::optional<Running> server_;
  std::string display_;
};

// xterm at 80 x 24 running the program, its printer a file that each
// print-screen writes afresh.
class Xterm {
 public:
  Xterm(const Folder& folder, bool allow_window_ops)
      : folder_(folder), server_(folder), env_(environment(folder, server_.display())) {
    if (server_.display().empty()) {
      ADD_FAILURE() << "Xvfb did not start";
      return;
    }
    const std::string allow = allow_window_ops ? "true" : "false";
    std::vector<std::string> argv = {
        "xterm",
        "-ut",
        "-geometry",
        std::to_string(kNewTerminal.first) + "x" + std::to_string(kNewTerminal.second) + "+0+0",
        "-xrm",
        "XTerm*allowWindowOps: " + allow,
        "-xrm",
        "XTerm*printerCommand: cat > " + folder.path + "/screen",
        "-xrm",
        "XTerm*printerAutoClose: true",
        "-xrm",
        "XTerm*printAttributes: 0",
        "-e"};
    for (const std::string& arg : wrapped_program(folder)) argv.push_back(arg);
    xterm_.emplace(argv, env_);
    if (!eventually([&] { return static_cast<bool>(read_whole(folder.path + "/shell")); })) {
      ADD_FAILURE() << "xterm did not start the program";
      return;
    }
    std::istringstream(*read_whole(folder.path + "/shell")) >> shell_ >> window_;
    tty_ = open(("/proc/" + std::to_string(shell_) + "/fd/0").c_str(),
                O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty_ < 0) ADD_FAILURE() << "the terminal cannot be opened: " << strerror(errno);
  }
  ~Xterm() {
    if (tty_ >= 0) close(tty_);
  }

  // The terminal device's size, as the program reads it.
  Size size() const {
    winsize ws{};
    if (tty_ < 0 || ioctl(tty_, TIOCGWINSZ, &ws) != 0) return {0, 0};
    return {ws.ws_col, ws.ws_row};
  }

  // What the window showed when xterm last printed it, and a new print
  // asked for: a poll sees each in turn.
  std::string screen() const {
    if (tty_ >= 0 && write(tty_, "\x1b[i", 3) != 3) ADD_FAILURE() << "print-screen not sent";
    return trimmed(read_whole(folder_.path + "/screen").value_or(""));
  }

  // Keys typed into the window, as the keyboard types them.
  void type(const std::string& keys) const {
    output_of({"xdotool", "windowfocus", "--sync", window_, "type", keys}, env_);
  }

  // The program itself, the shell's one child.
  pid_t program() const {
    const std::string self = std::to_string(shell_);
    pid_t pid = -1;
    std::ifstream("/proc/" + self + "/task/" + self + "/children") >> pid;
    return pid;
  }

 private:
  const Folder& folder_;
  XServer server_;
  std::vector<std::string> env_;
  std::optional<Running> xterm_;
  pid_t shell_ = -1;
  std::string window_;
  int tty_ = -1;
};

struct XtermCase {
  const char* name;
  bool allow_window_ops;
  int signal;  // what ends the program: a signal, or 0 for the F key
};

void PrintTo(const XtermCase& c, std::ostream* os) {
  *os << c.name;
}

class XtermWindow : public testing::TestWithParam<XtermCase> {};

// Allowed to, xterm grows the window to 80 x 25 and the menu shows whole;
// not allowed, it ignores the request and the notice shows, as it does
// only once xterm has read past the request. Either way the window is
// 80 x 24 again after the program, however it ended.
TEST_P(XtermWindow, GrowsIfAllowedAndIsGivenItsSizeBack) {
  const XtermCase& c = GetParam();
  const pc::Screen menu = model_after("");
  Folder folder;
  Xterm x(folder, c.allow_window_ops);
  ASSERT_FALSE(HasFailure());
  std::string seen;
  if (c.allow_window_ops) {
    ASSERT_TRUE(eventually([&] {
      return (seen = x.screen()) == text_of(menu) && x.size() == kGrown;
    })) << size_text(x.size())
        << ", showing:\n"
        << seen;
  } else {
    ASSERT_TRUE(eventually([&] { return (seen = x.screen()) == notice_for(menu); })) << "showing:\n"
                                                                                     << seen;
    EXPECT_EQ(size_text(x.size()), size_text(kNewTerminal));
  }
  if (c.signal) {
    const pid_t program = x.program();
    ASSERT_GT(program, 0) << "the program is not running";
    kill(program, c.signal);
  } else {
    x.type("F");
  }
  ASSERT_TRUE(eventually([&] { return status_in(folder).has_value(); })) << "still running";
  EXPECT_EQ(status_in(folder), c.signal ? 128 + c.signal : 0);
  EXPECT_TRUE(eventually([&] { return x.size() == kNewTerminal; })) << size_text(x.size());
}

const XtermCase kXtermCases[] = {
    {"WindowOpsAllowed_EndedByF", true, 0},
    {"WindowOpsAllowed_EndedBySigterm", true, SIGTERM},
    {"WindowOpsRefused_EndedByF", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Xterm, XtermWindow, testing::ValuesIn(kXtermCases),
                         [](const testing::TestParamInfo<XtermCase>& info) {
                           return info.param.name;
                         });

// ---- tmux -----------------------------------------------------------------------

// A tmux server of the test's own, one 80 x 24 window running the program.
class Tmux {
 public:
  explicit Tmux(const Folder& folder) : env_(environment(folder)), socket_(folder.path + "/tmux") {
    std::vector<std::string> argv =
        tmux({"new-session", "-d", "-s", "verbos", "-x", std::to_string(kNewTerminal.first), "-y",
              std::to_string(kNewTerminal.second)});
    for (const std::string& arg : wrapped_program(folder)) argv.push_back(arg);
    output_of(argv, env_);
  }
  ~Tmux() { output_of(tmux({"kill-server"}), env_); }

  Size size() const {
    Size s{0, 0};
    std::istringstream(
        output_of(tmux({"display-message", "-p", "-t", "verbos", "#{pane_width} #{pane_height}"}),
                  env_)
            .value_or("")) >>
        s.first >> s.second;
    return s;
  }
  std::string screen() const {
    return trimmed(output_of(tmux({"capture-pane", "-p", "-t", "verbos"}), env_).value_or(""));
  }
  void type(const std::string& keys) const {
    output_of(tmux({"send-keys", "-t", "verbos", "-l", keys}), env_);
  }
  // As the pupil resizes the window.
  void resize(Size s) const {
    output_of(tmux({"resize-window", "-t", "verbos", "-x", std::to_string(s.first), "-y",
                    std::to_string(s.second)}),
              env_);
  }

 private:
  std::vector<std::string> tmux(std::vector<std::string> command) const {
    command.insert(command.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    return command;
  }
  std::vector<std::string> env_;
  std::string socket_;
};

// tmux ignores the request: the notice shows, as it does only once tmux has
// read past the request, the window stays 80 x 24, and a window made larger
// by hand shows the screen as it did before the program asked anything.
TEST(TmuxWindow, IgnoresTheRequestAndTheNoticeAsksThePupil) {
  const pc::Screen menu = model_after("");
  for (const std::optional<Size>& by_hand : {std::optional<Size>{}, std::optional{kGrown}}) {
    SCOPED_TRACE(by_hand ? "made " + size_text(*by_hand) + " by hand" : "left as it opened");
    Folder folder;
    Tmux t(folder);
    std::string seen;
    ASSERT_TRUE(eventually([&] { return (seen = t.screen()) == notice_for(menu); })) << "showing:\n"
                                                                                     << seen;
    EXPECT_EQ(size_text(t.size()), size_text(kNewTerminal));
    if (by_hand) {
      t.resize(*by_hand);
      EXPECT_TRUE(eventually([&] { return (seen = t.screen()) == text_of(menu); })) << "showing:\n"
                                                                                    << seen;
    }
    t.type("F");
    ASSERT_TRUE(eventually([&] { return status_in(folder).has_value(); })) << "still running";
    EXPECT_EQ(status_in(folder), 0);
    EXPECT_EQ(size_text(t.size()), size_text(by_hand.value_or(kNewTerminal)));
  }
}

}  // namespace
}  // namespace testkit
