// verbos: a drill of English irregular verbs for the PC text console.
//
// The only file that names a host: each platform's build picks its own.
#include "console/console.h"
#if defined(_WIN32)
#include "hosts/windows/host.h"
#elif defined(__EMSCRIPTEN__)
#include "hosts/web/host.h"
#else
#include "hosts/terminal/host.h"
#endif
#include "control/programa.h"
#if defined(__EMSCRIPTEN__)
#include "control/event_json.h"
#endif

int main() {
  // Static, so that it is never destroyed while the program still runs; the
  // program ends only through the console, which restores the terminal.
#if defined(_WIN32)
  static pc::WindowsHost host;
#elif defined(__EMSCRIPTEN__)
  static pc::WebHost host;
  // The page learns what happened from the screens' events, not the screen.
  static control::EventJson events(pc::send_event);
  screens::set_observer(&events);
#else
  static pc::TerminalHost host;
#endif
  pc::set_host(&host);
  programa();
}
