// verbos: a drill of English irregular verbs for the PC text console.
//
// The terminal's and the Windows console's entry, the only file that names
// their host: each platform's build picks its own. (The web page's program
// has an entry of its own, hosts/web/main.cpp.)
#include "console/console.h"
#if defined(_WIN32)
#include "hosts/windows/host.h"
#else
#include "hosts/terminal/host.h"
#endif
#include "control/programa.h"

int main() {
  // Static, so that it is never destroyed while the program still runs; the
  // program ends only through the console, which restores the terminal.
#if defined(_WIN32)
  static pc::WindowsHost host;
#else
  static pc::TerminalHost host;
#endif
  pc::set_host(&host);
  programa();
}
