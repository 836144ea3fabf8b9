#include "testkit/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max<int>(0, left.count());
}

Clock::time_point after_ms(int ms) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

// A program that floods the terminal must not keep settle() from returning.
constexpr int kSettleCapMs = 5000;

}  // namespace

termios PtySession::cooked_termios() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IUTF8;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VERASE] = 127;
  t.c_cc[VKILL] = 21;
  t.c_cc[VEOF] = 4;
  t.c_cc[VSTART] = 17;
  t.c_cc[VSTOP] = 19;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VREPRINT] = 18;
  t.c_cc[VWERASE] = 23;
  t.c_cc[VLNEXT] = 22;
  t.c_cc[VDISCARD] = 15;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

PtySession::PtySession(PtyOptions o) : screen_(o.cols, o.rows) {
  // A write to the stdin pipe after the child is gone must fail with EPIPE,
  // not kill the test.
  signal(SIGPIPE, SIG_IGN);

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[64];
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << strerror(errno);
    return;
  }
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    ADD_FAILURE() << "cannot open " << name << ": " << strerror(errno);
    return;
  }
  if (o.cooked) {
    termios t = cooked_termios();
    tcsetattr(slave, TCSANOW, &t);
  }
  winsize ws{};
  ws.ws_col = o.cols;
  ws.ws_row = o.rows;
  ioctl(slave, TIOCSWINSZ, &ws);
  tcgetattr(slave, &start_termios_);
  start_flags_ = fcntl(slave, F_GETFL);

  int in_pipe[2] = {-1, -1};
  if (o.stdin_pipe && pipe2(in_pipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << strerror(errno);
  if (o.stdin_null && (in_pipe[0] = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0)
    ADD_FAILURE() << "/dev/null: " << strerror(errno);
  int out_pipe[2] = {-1, -1};
  if (o.stdout_broken_pipe) {
    if (pipe2(out_pipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << strerror(errno);
    // Closed before fork, so no process ever holds the read end.
    close(out_pipe[0]);
  }

  // Everything the child needs is built before fork: between fork and exec a
  // threaded process may only make async-signal-safe calls.
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "TERM=" + o.term};
  if (!o.colorterm.empty()) env.push_back("COLORTERM=" + o.colorterm);
  env.insert(env.end(), o.env.begin(), o.env.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {o.binary.data()};
  for (auto& a : o.args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(in_pipe[0] >= 0 ? in_pipe[0] : slave, 0);
    dup2(out_pipe[1] >= 0 ? out_pipe[1] : slave, 1);
    dup2(slave, 2);
    close_range(3, ~0U, 0);
    // Ignored signals and the signal mask survive exec; the child starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig :
         {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU})
      signal(sig, SIG_DFL);
    if (o.ignore_sighup) signal(SIGHUP, SIG_IGN);
    execve(argv[0], argv.data(), envp.data());
    static const char msg[] = "pty_session: exec failed\n";
    ssize_t ignored = write(2, msg, sizeof msg - 1);
    (void)ignored;
    _exit(127);
  }
  if (pid_ < 0) ADD_FAILURE() << "fork: " << strerror(errno);
  if (o.keep_slave)
    slave_ = slave;
  else
    close(slave);
  if (in_pipe[0] >= 0) close(in_pipe[0]);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  stdin_ = in_pipe[1];
  if (stdin_ >= 0) fcntl(stdin_, F_SETFL, fcntl(stdin_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !status_) {
    // The whole session's group, so a shell's children go too.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap(0);
  }
  if (stdin_ >= 0) close(stdin_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool PtySession::pump(int timeout_ms) {
  if (master_ < 0 || master_eof_) {
    // Nothing more can come; still wait, so callers' loops do not spin.
    if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  bool got = false;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      log_.append(buf, n);
      screen_.feed(std::string_view(buf, n));
      got = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EIO once no process holds the slave open any more.
      if (n == 0 || errno != EAGAIN) master_eof_ = true;
      break;
    }
  }
  // A real terminal answers queries such as the cursor position report.
  std::string replies = screen_.take_replies();
  if (!replies.empty() && !master_eof_) {
    ssize_t ignored = write(master_, replies.data(), replies.size());
    (void)ignored;
  }
  return got;
}

bool PtySession::write_all(int fd, std::string_view bytes) {
  auto deadline = after_ms(3000);
  while (!bytes.empty()) {
    if (fd < 0) return false;
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (ms_left(deadline) == 0) {
        ADD_FAILURE() << "the child stopped reading its input";
        return false;
      }
      // The child may be blocked writing to us while we wait to write to it.
      pump(0);
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 10);
    } else {
      return false;
    }
  }
  return true;
}

bool PtySession::send(std::string_view bytes) {
  return write_all(master_, bytes);
}

bool PtySession::send_stdin(std::string_view bytes) {
  return write_all(stdin_, bytes);
}

void PtySession::close_stdin() {
  if (stdin_ >= 0) close(stdin_);
  stdin_ = -1;
}

bool PtySession::wait_until(const std::function<bool(const VtermScreen&)>& pred, int timeout_ms) {
  auto deadline = after_ms(timeout_ms);
  while (!pred(screen_)) {
    int left = ms_left(deadline);
    if (left == 0) return false;
    pump(std::min(left, 50));
  }
  return true;
}

bool PtySession::wait_text(int col, int row, std::string_view utf8, int timeout_ms) {
  std::u32string want = utf8_to_u32(utf8);
  return wait_until(
      [&](const VtermScreen& s) {
        std::u32string line = s.row_u32(row);
        return col >= 1 && static_cast<size_t>(col - 1) <= line.size() &&
               line.compare(col - 1, want.size(), want) == 0;
      },
      timeout_ms);
}

void PtySession::settle(int quiet_ms) {
  auto cap = after_ms(kSettleCapMs);
  while (pump(quiet_ms) && ms_left(cap) > 0) {
  }
}

void PtySession::resize(int cols, int rows) {
  winsize ws{};
  ws.ws_col = cols;
  ws.ws_row = rows;
  if (master_ >= 0 && ioctl(master_, TIOCSWINSZ, &ws) != 0)
    ADD_FAILURE() << "TIOCSWINSZ: " << strerror(errno);
  screen_.resize(cols, rows);
}

void PtySession::kill(int sig) {
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

void PtySession::close_master() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PtySession::reap(int options) {
  if (status_) return true;
  if (pid_ <= 0) return false;
  int st = 0;
  rusage ru{};
  pid_t r;
  do {
    r = wait4(pid_, &st, options, &ru);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    status_ = st;
    ended_at_ = Clock::now();
    cpu_total_ms_ = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                    (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  }
  return status_.has_value();
}

std::optional<int> PtySession::wait_exit(int timeout_ms) {
  auto deadline = after_ms(timeout_ms);
  while (!reap(WNOHANG)) {
    int left = ms_left(deadline);
    if (left == 0) return std::nullopt;
    pump(std::min(left, 10));
  }
  // What it wrote just before it ended is still in the pty.
  settle(20);
  return status_;
}

double PtySession::cpu_ms() const {
  if (status_) return cpu_total_ms_;
  const std::string proc = "/proc/" + std::to_string(pid_);
  // The scheduler's count is in nanoseconds and is the figure wait4 scales
  // its user and system times to, so the two can be subtracted.
  std::ifstream sched(proc + "/schedstat");
  double ns = 0;
  if (sched >> ns) return ns / 1e6;
  // Otherwise utime and stime, fields 14 and 15, in clock ticks.
  std::ifstream stat(proc + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  return (utime + stime) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

termios PtySession::termios_now() const {
  termios t{};
  if (master_ >= 0 && tcgetattr(master_, &t) != 0)
    ADD_FAILURE() << "tcgetattr: " << strerror(errno);
  return t;
}

}  // namespace testkit
