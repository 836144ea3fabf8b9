#include "console/console.h"
#include "screens/screens.h"

using pc::cprintf;
using pc::gotoxy;

void marco(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  int16_t i;
  // The horizontal runs rely on the cursor moving on by itself; every side
  // character is placed, since one in the last column wraps the cursor.
  gotoxy(x1, y1);
  cprintf("\xC9");
  for (i = x1; i < x2; i++) cprintf("\xCD");
  cprintf("\xBB");
  for (i = y1 + 1; i < y2; i++) {
    gotoxy(x1, i);
    cprintf("\xBA");
    gotoxy(x2 + 1, i);
    cprintf("\xBA");
  }
  gotoxy(x1, y2);
  cprintf("\xC8");
  for (i = x1; i < x2; i++) cprintf("\xCD");
  cprintf("\xBC");
}
