// verbs-doc: writes on its standard output the teachers' list of the verbs
// of each level (docs/verbs.md, `make verbs-doc`). Each level is loaded
// through the program's own loader and read from the working table, as the
// drill reads it, so the document says what the drill asks and marks, and a
// test fails when the lists change and the document does not.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "screens/screens.h"
#include "verbs/levels.h"

namespace {

// The drill's headings are English, as the pupil sees them; these stand
// beside them for the teachers who read the Spanish.
const char* const kSpanishHeadings[] = {"Infinitivo", "Pasado simple", "Participio pasado",
                                        "Significado"};
static_assert(std::size(kSpanishHeadings) == screens::kColumns);

// The levels are ESO's four years in order: two to a cycle, as the labels
// count them. Pupils begin the first year at twelve.
constexpr int kFirstYearAge = 12;

std::string utf8(const char* cp437) {
  std::string out;
  pc::append_cp437_utf8(out, cp437);
  return out;
}

// "SIMPLE PAST" as "Simple past", for a heading beside the Spanish one.
std::string sentence_case(std::string text) {
  for (size_t i = 1; i < text.size(); ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  return text;
}

// A table cell: a "|" would end the cell early.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

const char* form(int verb, int column) {
  return ingles[screens::kColumns * verb + column];
}

struct Shared {
  int column;
  std::string text;
  std::vector<std::string> infinitives;
};

// The forms that stand in one column for more than one verb: shown in a
// question, they leave the pupil more than one right answer, of which the
// drill takes only the verb it chose.
std::vector<Shared> shared_forms() {
  std::vector<Shared> shared;
  for (int column = 0; column < screens::kColumns; ++column) {
    std::map<std::string, std::vector<std::string>> verbs_of;
    for (int verb = 0; verb < filas; ++verb)
      verbs_of[utf8(form(verb, column))].push_back(utf8(form(verb, 0)));
    for (const auto& [text, infinitives] : verbs_of)
      if (infinitives.size() > 1) shared.push_back({column, text, infinitives});
  }
  return shared;
}

// "a, b and c" when `last` is " and ".
std::string joined(const std::vector<std::string>& words, const char* last = ", ") {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? last : ", ";
    out += words[i];
  }
  return out;
}

// What the forms of every level are written with besides a to z.
struct Alphabet {
  bool capitals = false;
  bool space = false;
  std::set<uint8_t> others;
};

Alphabet alphabet() {
  Alphabet found;
  for (int level = 1; level <= kLevels; ++level) {
    load_level(level);
    for (int c = 0; c < screens::kColumns * filas; ++c)
      for (const char* p = ingles[c]; *p; ++p) {
        if (*p >= 'a' && *p <= 'z') continue;
        if (*p >= 'A' && *p <= 'Z') found.capitals = true;
        if (*p == ' ')
          found.space = true;
        else
          found.others.insert(static_cast<uint8_t>(*p));
      }
  }
  return found;
}

// "the space and «ñ»", in the document's language.
std::string listed(const Alphabet& found, const char* space, const char* last) {
  std::vector<std::string> names;
  if (found.space) names.push_back(space);
  for (uint8_t byte : found.others) {
    std::string name = "«";
    pc::append_cp437_utf8(name, byte);
    names.push_back(name + "»");
  }
  return joined(names, last);
}

void print_rules() {
  const Alphabet letters = alphabet();

  std::printf("## What the pupil must type\n\n");
  std::printf(
      "A drill asks %d questions. Each shows one form of a verb of the level, chosen at random "
      "(its infinitive, simple past, past participle or Spanish meaning), and the pupil types the "
      "other three, each followed by Enter. An answer counts as right only when it is exactly the "
      "form in the table below, character for character:\n\n",
      screens::kQuestions);
  if (!letters.capitals)
    std::printf("- in small letters, as every form is: a capital letter makes it wrong;\n");
  std::printf(
      "- with the spaces the table has, and none before or after;\n"
      "- besides the letters a to z, the forms use only %s;\n"
      "- another form that English also has counts as wrong if the table does not hold it.\n\n"
      "Where the form shown stands for two verbs of the level (listed under each level), only "
      "the verb the program chose counts.\n\n",
      listed(letters, "the space", " and ").c_str());

  std::printf("## Qué debe escribir el alumno\n\n");
  std::printf(
      "Un ejercicio tiene %d preguntas. Cada una muestra una forma de un verbo del nivel, elegida "
      "al azar (el infinitivo, el pasado simple, el participio pasado o el significado en "
      "español), y el alumno escribe las otras tres, cada una seguida de Intro. Una respuesta es "
      "correcta solo si es exactamente la forma de la tabla, carácter por carácter:\n\n",
      screens::kQuestions);
  if (!letters.capitals)
    std::printf(
        "- en minúsculas, como están todas las formas: una mayúscula la hace incorrecta;\n");
  std::printf(
      "- con los espacios de la tabla, y ninguno delante ni detrás;\n"
      "- además de las letras de la a a la z, las formas solo usan %s;\n"
      "- otra forma que el inglés también admite es incorrecta si la tabla no la tiene.\n\n"
      "Si la forma mostrada corresponde a dos verbos del nivel (indicados en cada nivel), solo "
      "vale el verbo que eligió el programa.\n\n",
      listed(letters, "el espacio", " y ").c_str());
}

void print_level(int level) {
  load_level(level);
  const int year = level;
  std::printf("## Level %d / Nivel %d: %s\n\n", level, level, utf8(etiquetas[level - 1]).c_str());
  std::printf("Year %d of ESO (age %d-%d) / %dº de ESO (%d-%d años)\n\n", year,
              kFirstYearAge + year - 1, kFirstYearAge + year, year, kFirstYearAge + year - 1,
              kFirstYearAge + year);
  std::printf("%d verbs / %d verbos\n\n", filas, filas);

  const std::vector<Shared> shared = shared_forms();
  if (shared.empty()) {
    std::printf(
        "No form stands for two verbs of this level. / Ninguna forma corresponde a dos verbos "
        "de este nivel.\n\n");
  } else {
    std::printf(
        "Forms that stand for more than one verb: only the one the program chose counts. / Formas "
        "de más de un verbo: solo vale el que eligió el programa.\n\n");
    for (const Shared& s : shared)
      std::printf("- %s / %s «%s»: %s\n", sentence_case(screens::heading(s.column)).c_str(),
                  kSpanishHeadings[s.column], s.text.c_str(), joined(s.infinitives).c_str());
    std::printf("\n");
  }

  std::printf("| |");
  for (int column = 0; column < screens::kColumns; ++column)
    std::printf(" %s / %s |", sentence_case(screens::heading(column)).c_str(),
                kSpanishHeadings[column]);
  std::printf("\n|--:|");
  for (int column = 0; column < screens::kColumns; ++column) std::printf("---|");
  std::printf("\n");
  for (int verb = 0; verb < filas; ++verb) {
    std::printf("| %d |", verb + 1);
    for (int column = 0; column < screens::kColumns; ++column)
      std::printf(" %s |", cell(utf8(form(verb, column))).c_str());
    std::printf("\n");
  }
  std::printf("\n");
}

}  // namespace

int main() {
  std::printf(
      "<!-- Written by `make verbs-doc` from the program's verb lists (verbs/levels.cpp); "
      "edit those, not this. -->\n\n");
  std::printf("# The verbs of each level / Los verbos de cada nivel\n\n");
  std::printf(
      "The irregular verbs the program asks on each level of its menu, exactly as it holds and "
      "marks them. / Los verbos irregulares que el programa pregunta en cada nivel de su menú, "
      "tal como los guarda y los corrige.\n\n");
  print_rules();
  for (int level = 1; level <= kLevels; ++level) print_level(level);
  return 0;
}
