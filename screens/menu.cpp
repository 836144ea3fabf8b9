#include <cstring>

#include "console/console.h"
#include "screens/screens.h"
#include "verbs/levels.h"

using pc::cprintf;
using pc::gotoxy;
using pc::textbackground;
using pc::textcolor;

void menu() {
  char opcion;

  pc::textmode(1);
  textbackground(1);
  pc::clrscr();

  textbackground(4);
  textcolor(14);
  marco(1, 1, 39, 24);
  textbackground(2);
  marco(2, 11, 38, 22);

  textbackground(14);  // three bits of background: brown
  textcolor(2);
  gotoxy(2, 2);
  cprintf("Grupo TARVEN-OLSA");

  textbackground(2);
  textcolor(14);
  gotoxy(26, 2);
  cprintf("Autores:      ");
  gotoxy(26, 3);
  cprintf("Tomas Quevra  ");
  gotoxy(26, 4);
  cprintf("Ivan Quevra   ");
  gotoxy(26, 5);
  cprintf("Nuria Quevra  ");

  textbackground(4);
  textcolor(15);
  gotoxy(6, 7);
  cprintf(" VERBOS IRREGULARES INGLESES ");
  gotoxy(14, 9);
  cprintf(" SECUNDARIA ");
  gotoxy(16, 13);
  cprintf(" M E N U ");
  gotoxy(4, 15);
  cprintf(" CICLO: PRIMERO ");
  gotoxy(6, 16);
  cprintf(" 1. PRIMERO ");
  gotoxy(6, 17);
  cprintf(" 2. SEGUNDO ");
  gotoxy(22, 15);
  cprintf(" CICLO: SEGUNDO ");
  gotoxy(24, 16);
  cprintf(" 3. PRIMERO ");
  gotoxy(24, 17);
  cprintf(" 4. SEGUNDO ");
  gotoxy(16, 19);
  cprintf("  F. FIN  ");

  textbackground(7);
  textcolor(128 + 5);
  gotoxy(12, 22);
  cprintf(" Elige una opci\xA2n ");

  gotoxy(20, 23);
  for (;;) {
    textbackground(7);
    textcolor(5);
    opcion = static_cast<char>(pc::toupper(pc::getch()));
    switch (opcion) {
      case '1':
        strcpy(nivel, etiquetas[0]);
        verbos1();
        return;
      case '2':
        strcpy(nivel, etiquetas[1]);
        verbos2();
        return;
      case '3':
        strcpy(nivel, etiquetas[2]);
        verbos3();
        return;
      case '4':
        strcpy(nivel, etiquetas[3]);
        verbos4();
        return;
      case 'F':
        // The menu's 40-column mode gives way to 80 x 25, which clears it.
        pc::textmode(3);
        textbackground(0);
        textcolor(7);
        pc::quit(0);
      default: break;  // any other key: nothing, not even a sound
    }
  }
}
