// verbos: a drill of English irregular verbs for the PC text console.
#include "console/posix_terminal.h"
#include "control/programa.h"

int main() {
  // Static, so that it is never destroyed while the program still runs; the
  // program ends only through the console, which restores the terminal.
  static pc::PosixTerminal terminal;
  pc::set_host(&terminal);
  programa();
}
