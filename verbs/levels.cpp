// The four level lists and their loaders.
//
// Each list is laid out as the working table itself, four cells per verb and
// verbs in alphabetical order of their infinitives, so loading is a plain copy
// of 200 pointers. The forms stand exactly as taught, even where English has
// other forms too ("awokened", "learnt"): a pupil's answer counts as right
// only when it matches the stored text byte for byte.
//
// Texts are code page 437; 0xA4 is "ñ". The literal is split after it, as in
// "so\xA4" "ar", because a hex escape would swallow the "a" that follows.

#include "verbs/levels.h"

#include <cstring>

// Switches one shared working table between four fixed verb lists. A level number picks a loader,
// which overwrites the table's pointers and then the verb count, so the two always describe the
// same list. Readers such as the verbs document then walk verbs 0 to filas - 1 and find a form at
// 4 * verb + column. A level must therefore be loaded before the table is read, and loading
// another replaces what earlier readers saw, though text pointers they kept stay good. A second
// lookup goes the other way, from a label's text back to its level number.
const char* ingles[200];
// Being a global it starts at zero, so a loop over the verbs before the first load simply does
// nothing.
int16_t filas;
// Holds 49 characters and the closing null. The labels below take 14 characters each, so a copied
// label needs 15 bytes.
char nivel[50];

// The position is the level less one: level 3 is entry 2, "1\xA7 de 2\xA7 Ciclo". The order must
// match the loaders in load_level, and the texts must differ from one another, because level_of
// tells levels apart by text alone. A space follows each \xA7 and ends the hex escape, so these
// literals need no split.
const char* const etiquetas[kLevels] = {
    "1\xA7 de 1\xA7 Ciclo",
    "2\xA7 de 1\xA7 Ciclo",
    "1\xA7 de 2\xA7 Ciclo",
    "2\xA7 de 2\xA7 Ciclo",
};

// Does no range check of its own: the caller must pass 1 to kLevels, since 0 would index before
// the array. Anything that depends on ingles or filas has to be read again after the call.
void load_level(int level) {
  // Keep this in the order of etiquetas, or a label would bring up another level's verbs. Raising
  // kLevels without adding a loader still compiles, but leaves a null pointer in the last place,
  // and calling it would be undefined.
  static void (*const loaders[kLevels])() = {verbos1, verbos2, verbos3, verbos4};
  // Levels count from 1 and the array from 0: level 1 runs loaders[0], verbos1, and leaves filas
  // at 33; level 4 runs loaders[3], verbos4, and leaves it at 29.
  loaders[level - 1]();
}

// The label must be a null-terminated string, not a null pointer, as strcmp reads it at once.
int level_of(const char* label) {
  // Counting from 1 makes the result fit load_level as it is. "1\xA7 de 2\xA7 Ciclo" fails against
  // levels 1 and 2 and returns 3.
  for (int level = 1; level <= kLevels; ++level)
    if (strcmp(label, etiquetas[level - 1]) == 0) return level;
  // 0 is no level, so a caller must test for it before calling load_level. The match is byte for
  // byte: a label in UTF-8, where "º" takes two bytes, or one with an extra space ends here.
  return 0;
}

// Level 1: 33 verbs, cells 0 to 131.
void verbos1() {
  // The 33 rows fill 132 cells and the language sets the other 68 to null. A form is found by row
  // and column: the past participle of "break" is cell 4 * 1 + 2 = 6, "broken". Meanings may
  // repeat within a list, as "hacer" does for "do" and "make", so a meaning does not identify a
  // verb.
  static const char* const aux1[200] = {
      "begin", "began",   "begun",   "comenzar",   // 0
      "break", "broke",   "broken",  "romper",     // 1
      "bring", "brought", "brought", "traer",      // 2
      "build", "built",   "built",   "construir",  // 3
      "buy",   "bought",  "bought",  "comprar",    // 4
      "catch", "caught",  "caught",  "coger",      // 5
      "come",  "came",    "come",    "venir",      // 6
      "do",    "did",     "done",    "hacer",      // 7
      "drink", "drank",   "drunk",   "beber",      // 8
      "drive", "drove",   "driven",  "conducir",   // 9
      "eat",   "ate",     "eaten",   "comer",      // 10
      "find",  "found",   "found",   "encontrar",  // 11
      "give",  "gave",    "given",   "dar",        // 12
      "go",    "went",    "gone",    "ir",         // 13
      "have",  "had",     "had",     "tener",      // 14
      "hear",  "heard",   "heard",   "oir",        // 15
      "know",  "knew",    "known",   "saber",      // 16
      "learn", "learnt",  "learnt",  "aprender",   // 17
      "make",  "made",    "made",    "hacer",      // 18
      "put",   "put",     "put",     "poner",      // 19
      "read",  "read",    "read",    "leer",       // 20
      "run",   "ran",     "run",     "correr",     // 21
      "say",   "said",    "said",    "decir",      // 22
      "see",   "saw",     "seen",    "ver",        // 23
      "sing",  "sang",    "sung",    "cantar",     // 24
      "sleep", "slept",   "slept",   "dormir",     // 25
      "smell", "smelt",   "smelt",   "oler",       // 26
      "speak", "spoke",   "spoken",  "hablar",     // 27
      "swim",  "swam",    "swum",    "nadar",      // 28
      "take",  "took",    "taken",   "coger",      // 29
      "tell",  "told",    "told",    "decir",      // 30
      "think", "thought", "thought", "pensar",     // 31
      "write", "wrote",   "written", "escribir",   // 32
  };
  // Copying past the last verb is what clears a longer list. Coming from level 2, stopping at cell
  // 131 would leave "understand", "wake", "wear" and "win" in cells 132 to 147.
  for (int16_t cont = 0; cont < 200; cont++) ingles[cont] = aux1[cont];
  // Written by hand, not worked out from the array, so it must change with the rows: the last row
  // number plus one. Too high a count sends readers into null cells; too low hides the last verbs.
  filas = 33;
}

// Level 2: 37 verbs, cells 0 to 147.
void verbos2() {
  // Kept from clang-format, which would put each half of a split "ñ" literal
  // on a line of its own.
  // clang-format off
  static const char* const aux1[200] = {
      "burn",       "burnt",      "burnt",      "quemar",          // 0
      "burst",      "burst",      "burst",      "explotar",        // 1
      "choose",     "chose",      "chosen",     "elegir",          // 2
      "cost",       "cost",       "cost",       "costar",          // 3
      "cut",        "cut",        "cut",        "cortar",          // 4
      "draw",       "drew",       "drawn",      "dibujar",         // 5
      "dream",      "dreamt",     "dreamt",     "so\xA4" "ar",     // 6
      "fall",       "fell",       "fallen",     "caer",            // 7
      "feel",       "felt",       "felt",       "sentir",          // 8
      "fight",      "fought",     "fought",     "luchar",          // 9
      "fly",        "flew",       "flown",      "volar",           // 10
      "forget",     "forgot",     "forgotten",  "olvidar",         // 11
      "get",        "got",        "got",        "conseguir",       // 12
      "hang",       "hung",       "hung",       "colgar",          // 13
      "hide",       "hid",        "hidden",     "esconder",        // 14
      "keep",       "kept",       "kept",       "guardar",         // 15
      "lend",       "lent",       "lent",       "dejar prestado",  // 16
      "lose",       "lost",       "lost",       "perder",          // 17
      "meet",       "met",        "met",        "encontrar",       // 18
      "pay",        "paid",       "paid",       "pagar",           // 19
      "ring",       "rang",       "rung",       "llamar",          // 20
      "sell",       "sold",       "sold",       "vender",          // 21
      "send",       "sent",       "sent",       "enviar",          // 22
      "shine",      "shone",      "shone",      "brillar",         // 23
      "show",       "showed",     "shown",      "ense\xA4" "ar",   // 24
      "shut",       "shut",       "shut",       "cerrar",          // 25
      "sit",        "sat",        "sat",        "sentar",          // 26
      "spell",      "spelt",      "spelt",      "deletrear",       // 27
      "spend",      "spent",      "spent",      "gastar",          // 28
      "stand",      "stood",      "stood",      "levantarse",      // 29
      "steal",      "stole",      "stolen",     "robar",           // 30
      "teach",      "taught",     "taught",     "ense\xA4" "ar",   // 31
      "throw",      "threw",      "thrown",     "tirar",           // 32
      "understand", "understood", "understood", "comprender",      // 33
      "wake",       "woke",       "woken",      "despertar",       // 34
      "wear",       "wore",       "worn",       "llevar puesto",   // 35
      "win",        "won",        "won",        "ganar",           // 36
  };
  // clang-format on
  for (int16_t cont = 0; cont < 200; cont++) ingles[cont] = aux1[cont];
  // The longest list, 148 cells. The table has room for 50 verbs, so 13 more rows would fit here
  // before its size had to grow.
  filas = 37;
}

// Level 3: 35 verbs, cells 0 to 139.
void verbos3() {
  // No column repeats a form in this list, so shared_forms returns nothing for it. "hurt" fills
  // three cells, but they belong to one verb and to different columns, which does not count as
  // shared.
  static const char* const aux1[200] = {
      "awake",   "awoke",   "awokened",  "despertar",            // 0
      "become",  "became",  "become",    "llegar a ser",         // 1
      "bend",    "bent",    "bent",      "doblarse",             // 2
      "bite",    "bit",     "bitten",    "morder",               // 3
      "blow",    "blew",    "blown",     "soplar",               // 4
      "breed",   "bred",    "bred",      "criar",                // 5
      "deal",    "dealt",   "dealt",     "negociar",             // 6
      "feed",    "fed",     "fed",       "alimentar",            // 7
      "forbid",  "forbade", "forbidden", "prohibir",             // 8
      "forgive", "forgave", "forgiven",  "perdonar",             // 9
      "grow",    "grew",    "grown",     "cultivar",             // 10
      "hold",    "held",    "held",      "mantener",             // 11
      "hurt",    "hurt",    "hurt",      "herir",                // 12
      "leave",   "left",    "left",      "marcharse",            // 13
      "let",     "let",     "let",       "permitir",             // 14
      "light",   "lit",     "lit",       "encender",             // 15
      "mean",    "meant",   "meant",     "significar",           // 16
      "ride",    "rode",    "ridden",    "montar a caballo",     // 17
      "rise",    "rose",    "risen",     "levantarse",           // 18
      "set",     "set",     "set",       "poner",                // 19
      "shake",   "shook",   "shaken",    "agitar",               // 20
      "shoot",   "shot",    "shot",      "disparar",             // 21
      "sink",    "sank",    "sunk",      "hundir",               // 22
      "speed",   "sped",    "sped",      "darse prisa",          // 23
      "spill",   "spilt",   "spilt",     "derramar",             // 24
      "spread",  "spread",  "spread",    "extender",             // 25
      "spring",  "sprang",  "sprung",    "saltar",               // 26
      "stick",   "stuck",   "stuck",     "pegar",                // 27
      "sweep",   "swept",   "swept",     "barrer",               // 28
      "swing",   "swung",   "swung",     "columpiarse",          // 29
      "tear",    "tore",    "torn",      "rasgar",               // 30
      "tread",   "trod",    "trodden",   "pisar",                // 31
      "upset",   "upset",   "upset",     "molestar",             // 32
      "weep",    "wept",    "wept",      "llorar",               // 33
      "wind",    "wound",   "wound",     "dar cuerda al reloj",  // 34
  };
  // After level 2 this also sets cells 140 to 147 to null, where "wear" and "win" stood.
  for (int16_t cont = 0; cont < 200; cont++) ingles[cont] = aux1[cont];
  // The last row is 34, so the last cell a reader reaches is 4 * 34 + 3 = 139, "dar cuerda al
  // reloj".
  filas = 35;
}

// Level 4: 29 verbs, cells 0 to 115.
void verbos4() {
  // "lanzar" stands in rows 5 and 9, so shared_forms reports it in column 3 with "cast" and
  // "fling", in row order. Meanings shared with another level are not reported, because only the
  // loaded list is compared.
  static const char* const aux1[200] = {
      "bear",      "bore",      "born",      "soportar",              // 0
      "beat",      "beat",      "beaten",    "golpear",               // 1
      "bet",       "bet",       "bet",       "apostar",               // 2
      "bleed",     "bled",      "bled",      "sangrar",               // 3
      "broadcast", "broadcast", "broadcast", "emitir",                // 4
      "cast",      "cast",      "cast",      "lanzar",                // 5
      "creep",     "crept",     "crept",     "reptar",                // 6
      "dig",       "dug",       "dug",       "cavar",                 // 7
      "flee",      "fled",      "fled",      "huir",                  // 8
      "fling",     "flung",     "flung",     "lanzar",                // 9
      "freeze",    "froze",     "frozen",    "helar",                 // 10
      "grind",     "ground",    "ground",    "moler",                 // 11
      "kneel",     "knelt",     "knelt",     "arrodillarse",          // 12
      "knit",      "knit",      "knit",      "hacer punto",           // 13
      "lead",      "led",       "led",       "dirigir",               // 14
      "lean",      "leant",     "leant",     "apoyarse",              // 15
      "leap",      "leapt",     "leapt",     "andar a la pata coja",  // 16
      "lie",       "lay",       "lain",      "estar tumbado",         // 17
      "rid",       "rid",       "rid",       "desprenderse",          // 18
      "sew",       "sewed",     "sewn",      "coser",                 // 19
      "shrink",    "shrank",    "shrunk",    "encoger",               // 20
      "slide",     "slid",      "slid",      "resbalarse",            // 21
      "spin",      "spun",      "spun",      "girar",                 // 22
      "spit",      "spat",      "spat",      "escupir",               // 23
      "split",     "split",     "split",     "dividir",               // 24
      "spoil",     "spoilt",    "spoilt",    "estropear",             // 25
      "stink",     "stank",     "stunk",     "oler mal",              // 26
      "swear",     "swore",     "sworn",     "jurar",                 // 27
      "swell",     "swelled",   "swollen",   "inflamarse",            // 28
  };
  // The shortest list has the longest null tail, 84 cells. After level 3 it wipes cells 116 to
  // 139, six verbs that would otherwise remain.
  for (int16_t cont = 0; cont < 200; cont++) ingles[cont] = aux1[cont];
  // Readers stop after row 28, cell 115; the next cell is null and must not be read as text.
  filas = 29;
}
