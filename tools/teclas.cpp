// verbos-teclas: shows the PC key codes that each key of this terminal
// becomes in verbos. F10 ends it. The first thing to run when a key seems
// not to work.
//
// It is a console program like verbos itself, so the codes it shows are
// exactly those that the program's key reads get.
#include "console/console.h"
#include "console/pc_keys.h"
#include "hosts/terminal/host.h"

int main() {
  static pc::TerminalHost terminal;
  pc::set_host(&terminal);
  pc::textmode(3);
  pc::cprintf(
      "Pulse teclas para ver sus c\xA2"
      "digos; F10 termina.\r\n");
  pc::cprintf("Press keys to see their codes; F10 ends.\r\n\r\n");
  for (;;) {
    const int code = pc::getch();
    if (code == pc::code::kExtended) {
      const int second = pc::getch();
      if (second == pc::code::kF10) pc::quit(0);
      pc::cprintf("0 %d   (extendida / extended)\r\n", second);
    } else if (code >= 32 && code < 127) {
      const char text[2] = {static_cast<char>(code), 0};
      pc::cprintf("%d   '%s'\r\n", code, text);
    } else {
      pc::cprintf("%d\r\n", code);
    }
  }
}
