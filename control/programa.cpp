#include "control/programa.h"

#include "console/console.h"
#include "screens/screens.h"

void programa() {
  char c = 'M';  // so that the first pass runs the menu
  for (;;) {
    if (c == 'M') {
      menu();
      verbos();
    }
    if (c == 'C') verbos();
    c = static_cast<char>(pc::toupper(pc::getch()));
    if (c == 'F') break;
  }
  // The drill's screen is already 80 x 25, so the mode stays and the
  // clearing is explicit.
  pc::textmode(3);
  pc::textbackground(0);
  pc::textcolor(7);
  pc::clrscr();
  pc::quit(0);
}
