// Runs a program on a pseudo-terminal of its own, as a user's terminal would:
// the child is a session leader with the pty as its controlling terminal, so
// it gets SIGWINCH on resize and a real SIGHUP when the master goes away.
// Everything it writes is kept as bytes and shown on a VtermScreen.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/vterm_screen.h"

namespace testkit {

struct PtyOptions {
  std::string binary = VERBOS_BINARY;
  std::vector<std::string> args;  // after argv[0], which is `binary`
  int cols = 80;
  int rows = 25;
  // The child's environment is only PATH, TERM, COLORTERM and `env`.
  std::string term = "xterm-256color";
  std::string colorterm = "truecolor";  // empty: not set
  std::vector<std::string> env;         // "NAME=value"
  bool ignore_sighup = false;
  // Standard input from a pipe (send_stdin, close_stdin) instead of the pty;
  // standard output and error stay on the pty.
  bool stdin_pipe = false;
  // Standard input from /dev/null, at end of file from the start.
  bool stdin_null = false;
  // Standard output to a pipe whose read end is closed before the child
  // starts, so every write to it fails; standard error stays on the pty.
  bool stdout_broken_pipe = false;
  // Keep the test's own descriptor of the slave (slave_fd()). It shares the
  // open file description that the child's standard streams were dup'ed
  // from, so its file status flags are the child's, and writing to it shows
  // on the terminal as another program's output would.
  bool keep_slave = false;
  // Start the pty in cooked_termios() rather than whatever the kernel gives a
  // new pty, so a test can check the program put it back.
  bool cooked = true;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  // Kills the child with SIGKILL if it still runs, and reaps it.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // The ordinary line-editing mode of a terminal: echo, canonical input,
  // signals from keys, CR to NL on input, NL to CR NL on output.
  static termios cooked_termios();

  pid_t pid() const { return pid_; }

  // The pty's modes and the slave's file status flags (F_GETFL) just before
  // the child started: what it must leave behind.
  const termios& termios_at_start() const { return start_termios_; }
  int status_flags_at_start() const { return start_flags_; }
  // -1 unless keep_slave.
  int slave_fd() const { return slave_; }

  // CPU time (user and system) the child has used, in milliseconds: while it
  // runs as the scheduler counts it so far, once reaped the total wait4 gave.
  double cpu_ms() const;
  // When the child was found to have ended (valid once wait_exit succeeded).
  std::chrono::steady_clock::time_point ended_at() const { return ended_at_; }

  // Writes to the pty as typed keys; output keeps being read meanwhile.
  // False if not all could be written (the child is gone, or stopped reading
  // for 3 s, which also fails the test).
  bool send(std::string_view bytes);
  bool send_stdin(std::string_view bytes);
  void close_stdin();

  // Read output until `pred` holds on the screen, or the time-out passes.
  // Long enough to catch a hang, never a measure of speed.
  static constexpr int kDefaultWaitMs = 3000;

  bool wait_until(const std::function<bool(const VtermScreen&)>& pred,
                  int timeout_ms = kDefaultWaitMs);
  // `utf8` shown from column `col` of `row` (1-based).
  bool wait_text(int col, int row, std::string_view utf8, int timeout_ms = kDefaultWaitMs);
  // Read output until none has come for `quiet_ms` (at most a few seconds).
  void settle(int quiet_ms = 100);

  const VtermScreen& screen() const { return screen_; }
  // Shows bytes as if the terminal had got them after the program's output:
  // what a shell prints once the program has ended.
  void feed_screen(std::string_view bytes) { screen_.feed(bytes); }
  size_t bytes_seen() const { return log_.size(); }
  std::string output_since(size_t mark) const { return log_.substr(mark); }

  // Sets the pty's window size, which sends SIGWINCH to its foreground group.
  void resize(int cols, int rows);
  void kill(int sig);
  // Hangs the terminal up, as closing a terminal window does.
  void close_master();
  // The raw waitpid status once the child has ended; output is read meanwhile.
  std::optional<int> wait_exit(int timeout_ms = kDefaultWaitMs);
  // The pty's current modes, as the child last set them.
  termios termios_now() const;

 private:
  // Reads what is there, waiting at most `timeout_ms` for the first byte.
  // True if anything was read.
  bool pump(int timeout_ms);
  bool write_all(int fd, std::string_view bytes);
  bool reap(int options);

  VtermScreen screen_;
  std::string log_;
  int master_ = -1;
  int stdin_ = -1;  // write end of the stdin pipe
  int slave_ = -1;  // kept only with keep_slave
  termios start_termios_{};
  int start_flags_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  double cpu_total_ms_ = 0;  // from wait4, once reaped
  std::chrono::steady_clock::time_point ended_at_{};
  bool master_eof_ = false;
};

}  // namespace testkit
