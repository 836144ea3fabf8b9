// verbos: a drill of English irregular verbs for the PC text console.
//
// The only file that names a host: each platform's build picks its own.
#include "console/console.h"
#ifdef _WIN32
#include "console/windows/windows_console.h"
#else
#include "console/terminal/posix_terminal.h"
#endif
#include "control/programa.h"

int main() {
  // Static, so that it is never destroyed while the program still runs; the
  // program ends only through the console, which restores the terminal.
#ifdef _WIN32
  static pc::WindowsConsole host;
#else
  static pc::PosixTerminal host;
#endif
  pc::set_host(&host);
  programa();
}
