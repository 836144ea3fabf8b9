// verbos-teclas: shows the PC key codes that each key of this terminal
// becomes in verbos. F10 ends it. The first thing to run when a key seems
// not to work.
#include <string>

#include "console/posix_terminal.h"

int main() {
  static pc::PosixTerminal terminal;
  terminal.send(
      "\x1b[0m\x1b[H\x1b[2J"
      "Pulse teclas para ver sus c\u00f3digos; F10 termina.\r\n"
      "Press keys to see their codes; F10 ends.\r\n\r\n");
  for (;;) {
    int code = terminal.next_code();
    std::string line;
    if (code == 0) {
      int second = terminal.next_code();
      line = "0 " + std::to_string(second) + "   (extendida / extended)";
      if (second == 68) {
        pc::Screen unused;
        terminal.quit(unused, 0);
      }
    } else {
      line = std::to_string(code);
      if (code >= 32 && code < 127) line += std::string("   '") + static_cast<char>(code) + "'";
    }
    terminal.send(line + "\r\n");
  }
}
