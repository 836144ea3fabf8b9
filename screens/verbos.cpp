#include <cstring>

#include "console/attribute.h"
#include "console/console.h"
#include "screens/chance.h"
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

// The header line, printed whole; each column's heading is read from it.
constexpr char kCabecera[] =
    "INFINITIVE          SIMPLE PAST         PAST PARTICIPLE     MEANING             ";
constexpr int kAncho = 20;  // columns of each form's block

struct Headings {
  char text[screens::kColumns][kAncho + 1] = {};
  constexpr Headings() {
    for (int c = 0; c < screens::kColumns; ++c) {
      int end = kAncho;
      while (end > 0 && kCabecera[c * kAncho + end - 1] == ' ') --end;
      for (int i = 0; i < end; ++i) text[c][i] = kCabecera[c * kAncho + i];
    }
  }
};
constexpr Headings kHeadings;

// The final screen's key hints, each at its column of row 25.
struct Hint {
  int16_t x;
  const char* text;
};
constexpr Hint kHints[] = {
    {2, "M = Men\xA3"},
    {25, "C = Continuar con el mismo nivel"},
    {73, "F = Fin"},
};
constexpr int kHintCount = sizeof kHints / sizeof kHints[0];

}  // namespace

const char* screens::heading(int column) {
  return column >= 0 && column < kColumns ? kHeadings.text[column] : "";
}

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
  cprintf("%s", kCabecera);

  chance::srand(static_cast<uint16_t>(chance::time() & 0xFFFF));
  observer().drill_started(level_of(nivel));

  for (i = 0; i < screens::kQuestions; i++) {
    // 32-bit products and truncated quotients: each form column takes
    // exactly a quarter of the generator's values.
    int32_t verb = (static_cast<int32_t>(filas) * chance::rand()) / 32768;
    int32_t shown = (4 * chance::rand()) / 32768;
    j = static_cast<int16_t>(4 * verb + shown);
    const int16_t first = static_cast<int16_t>(j - j % 4);

    textbackground(5);
    textcolor(15);
    gotoxy(1 + kAncho * shown, 2 * i + 2);
    cprintf("%s", ingles[j]);
    observer().question_shown(i + 1, static_cast<int>(shown), ingles[j]);

    for (int16_t c = 0; c < screens::kColumns; c++) {
      if (c == shown) continue;
      textbackground(6);
      textcolor(15);
      gotoxy(1 + kAncho * c, 2 * i + 2);
      observer().answer_awaited(i + 1, c);
      p = pc::cgets(nombre);
      gotoxy(1 + kAncho * c, 2 * i + 3);
      // Exactly the stored bytes, whole: no trimming, no folding of case.
      const bool right = strcmp(p, ingles[first + c]) == 0;
      if (!right) {
        textbackground(4);
        textcolor(kBlink + 10);
        cprintf("%s", ingles[first + c]);
        k++;
      }
      observer().answer_marked(i + 1, c, p, ingles[first + c], right);
    }
  }

  textbackground(5);
  textcolor(kBlink + 15);
  gotoxy(35, 23);
  char fallos[16];
  pc::format(fallos, sizeof fallos, "Fallos = %d", k);
  cprintf("%s", fallos);
  textbackground(2);
  textcolor(kBlink);  // blinking black
  const char* textos[1 + kHintCount] = {fallos};
  for (int h = 0; h < kHintCount; h++) {
    gotoxy(kHints[h].x, 25);
    cprintf("%s", kHints[h].text);
    textos[1 + h] = kHints[h].text;
  }
  gotoxy(40, 24);
  observer().drill_finished(k, textos, 1 + kHintCount);
}
