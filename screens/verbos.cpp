#include <cstring>

#include "console/console.h"
#include "screens/chance.h"
#include "screens/screens.h"
#include "verbs/levels.h"

using pc::cprintf;
using pc::gotoxy;
using pc::textbackground;
using pc::textcolor;

void verbos() {
  int16_t i, j, k;
  char nombre[30];
  char* p;

  k = 0;
  nombre[0] = 28;  // at most 27 characters an answer

  pc::textmode(3);
  textbackground(1);
  textcolor(7);
  pc::clrscr();

  textbackground(7);
  textcolor(4);
  gotoxy(33, 24);
  cprintf("%s", nivel);
  gotoxy(1, 1);
  cprintf("INFINITIVE          SIMPLE PAST         PAST PARTICIPLE     MEANING             ");

  chance::srand(static_cast<uint16_t>(chance::time() & 0xFFFF));

  for (i = 0; i < 10; i++) {
    // 32-bit products and truncated quotients: each form column takes
    // exactly a quarter of the generator's values.
    int32_t verb = (static_cast<int32_t>(filas) * chance::rand()) / 32768;
    int32_t shown = (4 * chance::rand()) / 32768;
    j = static_cast<int16_t>(4 * verb + shown);
    const int16_t first = static_cast<int16_t>(j - j % 4);

    textbackground(5);
    textcolor(15);
    gotoxy(1 + 20 * shown, 2 * i + 2);
    cprintf("%s", ingles[j]);

    for (int16_t c = 0; c < 4; c++) {
      if (c == shown) continue;
      textbackground(6);
      textcolor(15);
      gotoxy(1 + 20 * c, 2 * i + 2);
      p = pc::cgets(nombre);
      gotoxy(1 + 20 * c, 2 * i + 3);
      // Exactly the stored bytes, whole: no trimming, no folding of case.
      if (strcmp(p, ingles[first + c]) != 0) {
        textbackground(4);
        textcolor(128 + 10);
        cprintf("%s", ingles[first + c]);
        k++;
      }
    }
  }

  textbackground(5);
  textcolor(128 + 15);
  gotoxy(35, 23);
  cprintf("Fallos = %d", k);
  textbackground(2);
  textcolor(128);
  gotoxy(2, 25);
  cprintf("M = Men\xA3");
  gotoxy(25, 25);
  cprintf("C = Continuar con el mismo nivel");
  gotoxy(73, 25);
  cprintf("F = Fin");
  gotoxy(40, 24);
}
