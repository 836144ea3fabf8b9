// verbos: a drill of English irregular verbs for the PC text console.
#ifdef _WIN32
#include "console/windows_console.h"
#else
#include "console/posix_terminal.h"
#endif
#include "control/programa.h"

int main() {
  // Static, so that it is never destroyed while the program still runs; the
  // program ends only through the console, which restores the terminal.
#ifdef _WIN32
  static pc::WindowsConsole terminal;
#else
  static pc::PosixTerminal terminal;
#endif
  pc::set_host(&terminal);
  programa();
}
