// Raw mode, output, signals and resizing on a POSIX terminal.
//
// Every change made to the terminal is undone by restore(), which is safe to
// run more than once and from a signal handler: it uses only write() and
// tcsetattr(), never waits for a terminal that stopped reading, and uses
// TCSANOW so that neither type-ahead is thrown away nor a dead terminal
// blocks the exit. That includes the window's size, where the program asked
// a small one to grow.
#include "hosts/terminal/host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/screen.h"

namespace pc {

namespace {

// State shared with the signal handlers, hence plain globals.
int in_fd = 0;
int out_fd = 1;  // our own non-blocking opening of the terminal, or 1
bool own_out_fd = false;
bool raw_set = false;  // raw mode is on and `saved` must be put back
struct termios saved;  // the terminal's state before we started
int signal_pipe[2] = {-1, -1};
// The request that gives the window back the size it had, made before the
// program asked it to grow, since a signal handler cannot make it; sent
// while `size_asked`.
char size_back[32];
bool size_asked = false;

int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The ending's few bytes, given a fifth of a second for room to appear: a
// terminal that is merely slow still gets its colours reset, and one that
// stopped reading cannot keep the program from ending. Safe in a signal
// handler.
void write_briefly(const char* s) {
  size_t left = strlen(s);
  const int64_t give_up = now_ms() + 200;
  while (left > 0) {
    ssize_t n = write(out_fd, s, left);
    if (n > 0) {
      s += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int64_t wait = give_up - now_ms();
    if (n < 0 && errno == EAGAIN && wait > 0) {
      struct pollfd p = {out_fd, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(wait)) >= 0 || errno == EINTR) continue;
    }
    return;  // gone, or no room in time: too late to do anything about it
  }
}

// xterm's window operation that sets the text area's size, which VTE and
// xterm (with allowWindowOps) carry out and other terminals ignore.
void resize_request(int cols, int rows, char (&out)[sizeof size_back]) {
  snprintf(out, sizeof out, "\x1b[8;%d;%dt", rows, cols);
}

// The window's size, from the output or else the input; 0 x 0 where
// neither is a terminal.
struct winsize window_size() {
  struct winsize ws;
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 || ioctl(in_fd, TIOCGWINSZ, &ws) == 0) return ws;
  return {};
}

void restore() {
  if (size_asked) {
    size_asked = false;  // first, so a crash while writing does not send it twice
    write_briefly(size_back);
  }
  if (raw_set) {
    tcsetattr(in_fd, TCSANOW, &saved);
    raw_set = false;
  }
}

void on_signal(int sig) {
  int saved_errno = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  if (write(signal_pipe[1], &b, 1) < 0) {
    // The pipe is full of signals still to handle; one more changes nothing.
  }
  errno = saved_errno;
}

// A crash still leaves the terminal usable, then dies as it would have.
void on_crash(int sig) {
  write_briefly(Renderer::kEnding.text);
  restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa, old;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns to see the signal
  sigaction(sig, &sa, &old);
  // A signal ignored by whoever started us (nohup, a background job) stays
  // ignored, as the shell meant.
  if (old.sa_handler == SIG_IGN && sig != SIGWINCH && sig != SIGCONT) sigaction(sig, &old, nullptr);
}

const int kStopSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

}  // namespace

TerminalHost::TerminalHost() : renderer_(caps_from_env(getenv("TERM"), getenv("COLORTERM"))) {
  if (pipe(signal_pipe) == 0) {
    for (int fd : signal_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // Output goes through a second opening of the terminal, so that it can be
  // non-blocking without touching the file status flags that the shell
  // shares with us on standard output.
  if (isatty(1)) {
    const char* name = ttyname(1);
    int fd = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd >= 0) {
      out_fd = fd;
      own_out_fd = true;
    }
  }
  // A write to a closed pipe then fails with EPIPE instead of killing us.
  signal(SIGPIPE, SIG_IGN);
  for (int sig : kStopSignals) install(sig, on_signal);
  install(SIGWINCH, on_signal);
  install(SIGCONT, on_signal);
  for (int sig : kCrashSignals) install(sig, on_crash);

  if (isatty(in_fd) && tcgetattr(in_fd, &saved) == 0) set_raw();
  check_output_mode();
  const struct winsize ws = window_size();
  renderer_.resize(ws.ws_col, ws.ws_row);
  ask_to_grow(ws.ws_col, ws.ws_row);
}

void TerminalHost::ask_to_grow(int cols, int rows) {
  // Only a terminal can grow: a file or a pipe would keep the request as
  // text. A size of 0 is one nobody set, which the renderer takes as large
  // enough.
  if (!isatty(out_fd)) return;
  if (cols == 0 || rows == 0 || (cols >= Screen::kMaxCols && rows >= Screen::kRows)) return;
  // Large enough for the drill, so the menu fits too, and never smaller in
  // either direction than the pupil made it. Not waited for: the new size
  // comes as a SIGWINCH like any resize, and where none comes the notice
  // asks the pupil instead.
  resize_request(cols, rows, size_back);
  size_asked = true;
  char grow[sizeof size_back];
  resize_request(std::max(cols, Screen::kMaxCols), std::max(rows, Screen::kRows), grow);
  send(grow);
}

void TerminalHost::check_output_mode() {
  // Raw mode on the input terminal normally turns output processing off for
  // the output too; where output is another terminal left as it was, a line
  // feed also returns to column 1.
  struct termios t;
  const bool adds_cr = tcgetattr(out_fd, &t) == 0 && (t.c_oflag & OPOST) && (t.c_oflag & ONLCR);
  renderer_.set_lf_keeps_column(!adds_cr);
}

TerminalHost::~TerminalHost() {
  restore();
  if (own_out_fd) close(out_fd);
}

void TerminalHost::set_raw() {
  struct termios raw = saved;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  // No signals from keys: Ctrl+C, Ctrl+Z and Ctrl+\ are ordinary key codes.
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed before we started are kept.
  if (tcsetattr(in_fd, TCSANOW, &raw) == 0) raw_set = true;
}

void TerminalHost::update_size() {
  const struct winsize ws = window_size();
  renderer_.resize(ws.ws_col, ws.ws_row);
}

void TerminalHost::handle_signals() {
  unsigned char sigs[64];
  ssize_t n;
  while ((n = read(signal_pipe[0], sigs, sizeof sigs)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      switch (sigs[i]) {
        case SIGWINCH: update_size(); break;
        case SIGCONT:
          // Whoever had the terminal while we were stopped may have changed
          // its modes and its contents.
          if (raw_set) set_raw();
          check_output_mode();
          update_size();
          break;
        default: fail(128 + sigs[i]);
      }
    }
  }
}

void TerminalHost::fail(int status) {
  write_briefly(Renderer::kEnding.text);
  restore();
  _exit(status);
}

void TerminalHost::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(out_fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      handle_signals();
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      // The terminal is not reading; wait for room, or for a signal to stop.
      struct pollfd fds[2] = {{out_fd, POLLOUT, 0}, {signal_pipe[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) fail(1);
      if (fds[1].revents & POLLIN) handle_signals();
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) fail(1);
      continue;
    }
    fail(1);
  }
}

void TerminalHost::read_input(int timeout_ms) {
  struct pollfd fds[2] = {{in_fd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
  int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return;
    fail(1);
  }
  if (fds[1].revents & POLLIN) handle_signals();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    unsigned char buf[4096];
    ssize_t n = read(in_fd, buf, sizeof buf);
    if (n > 0) {
      decoder_.feed(buf, static_cast<size_t>(n), now_ms(), keys_);
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input, a hang-up or a read error: nobody is there to answer.
    fail(1);
  }
}

void TerminalHost::read_some() {
  // Wait no longer than the decoder may hold an Escape or a cut sequence.
  const int64_t deadline = decoder_.deadline();
  int timeout = -1;
  if (deadline >= 0) timeout = static_cast<int>(std::max<int64_t>(0, deadline - now_ms()));
  read_input(timeout);
  if (deadline >= 0) decoder_.tick(now_ms(), keys_);
}

Key TerminalHost::next_key() {
  while (next_ >= keys_.size()) read_some();
  const Key key = keys_[next_++];
  if (next_ == keys_.size()) {
    keys_.clear();
    next_ = 0;
  }
  return key;
}

Key TerminalHost::wait_key(Screen& screen) {
  // Keys already typed are handed over before anything is drawn, so type-ahead
  // costs no output; the screen goes out in one write when we must wait.
  while (next_ >= keys_.size()) {
    out_.clear();
    renderer_.frame(screen, screen.take_bells(), out_);
    if (!out_.empty()) send(out_);
    // A resize or a continue handled while the frame was being written
    // makes what it wrote out of date; draw again before waiting, or the
    // terminal keeps the stale frame until the next key.
    if (renderer_.repaint_pending()) continue;
    read_some();
  }
  return next_key();
}

void TerminalHost::quit(int status) {
  send(Renderer::kEnding.text);
  restore();
  if (own_out_fd) close(out_fd);
  _exit(status);
}

}  // namespace pc
