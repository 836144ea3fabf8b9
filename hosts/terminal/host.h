// The host for POSIX terminals: Linux and macOS terminals, tmux, screen, SSH.
#pragma once

#include <string>
#include <vector>

#include "console/host.h"
#include "hosts/terminal/keys.h"
#include "hosts/terminal/render.h"

namespace pc {

class TerminalHost : public Host {
 public:
  // Saves the terminal's state, sets raw mode and installs the signal
  // handlers. Reads standard input and writes standard output.
  TerminalHost();
  ~TerminalHost() override;

  Key wait_key(Screen& screen) override;
  [[noreturn]] void quit(int status) override;

 private:
  Key next_key();
  void send(const std::string& bytes);
  void set_raw();
  void check_output_mode();
  void update_size();
  // Once, at the start, with the window's size then: a window too small for
  // the screens is asked to grow, and is given its size back on leaving.
  void ask_to_grow(int cols, int rows);
  void handle_signals();
  void read_input(int timeout_ms);
  // One wait for input, bounded by the decoder's time-out, then settles it.
  void read_some();
  [[noreturn]] void fail(int status);

  Renderer renderer_;
  KeyDecoder decoder_;
  std::vector<Key> keys_;
  size_t next_ = 0;  // first key in keys_ not yet handed over
  std::string out_;
};

}  // namespace pc
