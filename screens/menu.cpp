#include <cstring>

#include "console/attribute.h"
#include "console/console.h"
#include "screens/events.h"
#include "screens/screens.h"
#include "verbs/levels.h"

using pc::cprintf;
using pc::gotoxy;
using pc::textbackground;
using pc::textcolor;
using pc::attribute::kBlink;
using screens::observer;

namespace {

// The title and the options, white on red, in reading order.
struct Texto {
  int16_t x, y;
  const char* text;
};
constexpr Texto kTextos[] = {
    {6, 7, " VERBOS IRREGULARES INGLESES "},
    {14, 9, " SECUNDARIA "},
    {16, 13, " M E N U "},
    {4, 15, " CICLO: PRIMERO "},
    {6, 16, " 1. PRIMERO "},
    {6, 17, " 2. SEGUNDO "},
    {22, 15, " CICLO: SEGUNDO "},
    {24, 16, " 3. PRIMERO "},
    {24, 17, " 4. SEGUNDO "},
    {16, 19, "  F. FIN  "},
};
constexpr int kTextoCount = sizeof kTextos / sizeof kTextos[0];
constexpr char kPrompt[] = " Elige una opci\xA2n ";

// `s` without the blanks that pad its coloured bar, copied into `out`.
const char* trim(const char* s, char (&out)[40]) {
  while (*s == ' ') ++s;
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') --n;
  if (n >= sizeof out) n = sizeof out - 1;
  memcpy(out, s, n);
  out[n] = 0;
  return out;
}

void report_menu() {
  char trimmed[kTextoCount + 1][40];
  const char* texts[kTextoCount];
  for (int i = 0; i < kTextoCount; i++) texts[i] = trim(kTextos[i].text, trimmed[i]);
  observer().menu_shown(texts, kTextoCount, trim(kPrompt, trimmed[kTextoCount]));
}

// Loads level 1 to 4 and says so.
void load(int level) {
  strcpy(nivel, etiquetas[level - 1]);
  load_level(level);
  observer().level_chosen(level, nivel);
}

}  // namespace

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
  for (const Texto& t : kTextos) {
    gotoxy(t.x, t.y);
    cprintf("%s", t.text);
  }

  textbackground(7);
  textcolor(kBlink + 5);
  gotoxy(12, 22);
  cprintf("%s", kPrompt);
  report_menu();

  gotoxy(20, 23);
  for (;;) {
    textbackground(7);
    textcolor(5);
    opcion = static_cast<char>(pc::toupper(pc::getch()));
    switch (opcion) {
      case '1':
      case '2':
      case '3':
      case '4': load(opcion - '0'); return;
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
