// What a host must do for the console: show the screen model and hand over
// keys. The POSIX terminal is one host; tests use a scripted one.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace pc {

class Host {
 public:
  virtual ~Host() = default;

  // Brings what the pupil sees up to date with `screen`, then waits for the
  // next PC key code (an extended key arrives as 0 and its second code on the
  // next call). A host that loses its terminal ends the program itself.
  virtual uint8_t wait_key(Screen& screen) = 0;

  // Leaves the terminal as the program's ending does and ends with `status`.
  [[noreturn]] virtual void quit(Screen& screen, int status) = 0;
};

// The host that the console operations use. Must be set before the first one.
void set_host(Host* host);

// The screen model behind the console operations.
Screen& screen();

// A fresh screen model, as at program start; for tests.
void reset_screen();

}  // namespace pc
