// What a host is: the one piece that shows the screen model on a real screen
// and turns a real keyboard into PC key codes. The console operations reach
// it only through this interface, and only the program's main() names one:
// the POSIX terminal, the Windows console, the browser page, and the
// scripted host of the tests.
#pragma once

#include "console/pc_keys.h"
#include "console/screen.h"

namespace pc {

class Host {
 public:
  virtual ~Host() = default;

  // Brings what the pupil sees up to date with `screen`, sounds the bells it
  // holds (take_bells()), then waits for the next key and hands it over
  // whole (pc_keys.h): getch() alone splits an extended key. The wait may
  // suspend the whole program until a key comes: a browser host returns to
  // the page's event loop here and resumes the program later, so nothing
  // may rely on the call returning within the same turn. A host that loses
  // its terminal ends the program itself.
  virtual Key wait_key(Screen& screen) = 0;

  // Shows the screen as the program left it, puts the real console back as
  // it found it and ends the program with `status`. It never returns into
  // the program: a host ends the process, or (a browser host, the tests)
  // unwinds the program's stack and keeps its own loop running.
  [[noreturn]] virtual void quit(int status) = 0;
};

}  // namespace pc
