// verbos: a drill of English irregular verbs for the PC text console.
//
// The only file that names a host: each platform's build picks its own.
#include "console/console.h"
#if defined(_WIN32)
#include "console/windows/host.h"
#elif defined(__EMSCRIPTEN__)
#include "console/web/host.h"
#else
#include "console/terminal/host.h"
#endif
#include "control/programa.h"
#if defined(__EMSCRIPTEN__)
#include "screens/report.h"
#endif

int main() {
  // Static, so that it is never destroyed while the program still runs; the
  // program ends only through the console, which restores the terminal.
#if defined(_WIN32)
  static pc::WindowsHost host;
#elif defined(__EMSCRIPTEN__)
  static pc::WebHost host;
  // The page learns what happened from the screens' events, not the screen.
  static screens::Report report(pc::report_event);
  screens::set_observer(&report);
#else
  static pc::TerminalHost host;
#endif
  pc::set_host(&host);
  programa();
}
