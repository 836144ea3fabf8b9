// Compiled, not run: each CASE must be refused by the compiler, because a
// text that is not the program's own literal must never act as a format.
// Without a CASE it must compile, which shows the check itself works.
#include "console/console.h"

void print(const char* text, int n) {
#if defined(CASE_text_as_format)
  pc::cprintf(text);
#elif defined(CASE_unknown_conversion)
  pc::cprintf("%x", n);
#elif defined(CASE_number_for_text)
  pc::cprintf("%s", n);
#elif defined(CASE_text_for_number)
  pc::cprintf("Fallos = %d", text);
#elif defined(CASE_missing_argument)
  pc::cprintf("%s");
#elif defined(CASE_extra_argument)
  pc::cprintf("M = Men\xA3", n);
#else
  pc::cprintf("%s", text);
  pc::cprintf("Fallos = %d", n);
  pc::cprintf("INFINITIVE");
#endif
}
