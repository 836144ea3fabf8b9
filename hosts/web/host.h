// The browser host: the program runs as WebAssembly inside a web page. It
// hands the page each screen to draw and each event of the screens, and
// takes the page's key events; the page draws, queues and speaks.
//
// The program cannot block the page, so a key wait suspends it: the whole
// C++ stack is put aside (ASYNCIFY) and the page's event loop runs on until
// a key comes, then the stack is resumed where it stopped.
#pragma once

#include "console/host.h"

namespace pc {

// Hands one event of the screens, as JSON, to the page.
void send_event(const char* json);

class WebHost final : public Host {
 public:
  Key wait_key(Screen& screen) override;
  // The page keeps the last screen and starts a fresh instance of the
  // program on the next key; this one stays suspended for good.
  [[noreturn]] void quit(int status) override;
};

}  // namespace pc
