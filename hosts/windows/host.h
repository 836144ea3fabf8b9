// The host for the Windows console: the classic console window and any
// terminal that hosts console programs (Windows Terminal, Wine's console).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "console/host.h"
#include "hosts/windows/render.h"

namespace pc {

class WindowsHost : public Host {
 public:
  // Saves the console's modes, colours and cursor, sets the input mode and
  // installs the handlers for close, logoff and crashes. Uses the console
  // even where standard input or output is redirected.
  WindowsHost();
  ~WindowsHost() override;

  Key wait_key(Screen& screen) override;
  [[noreturn]] void quit(int status) override;

 private:
  // The console window's place in its screen buffer.
  struct Window {
    int left = -1, top = -1, cols = 0, rows = 0;
    bool operator==(const Window&) const = default;
  };

  void draw(Screen& screen);
  void redraw_blinking(const Screen& screen);
  // Waits for input events and reads them, redrawing blinking cells
  // meanwhile; returns once there are keys or the window changed.
  void wait_input(const Screen& screen);
  // Reads every input event waiting, without blocking.
  void read_input();

  std::deque<Key> keys_;
  bool full_ = true;         // the whole window must be written again
  Window window_;            // where the last frame went
  int cols_ = 0;             // width of the screen last written
  bool blink_shown_ = true;  // the blinking cells showed in the last frame
  std::vector<WinCell> cells_;
  WinWindow layout_;
};

}  // namespace pc
