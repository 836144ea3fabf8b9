// The level lists and their loaders.
//
// tests/data/verbos.tsv holds the lists as written for the teachers, in
// UTF-8; every stored form is checked against it, and the rules the drill
// relies on (cell layout, field widths, byte values) are checked on the
// loaded table itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "verbs/levels.h"

namespace {

struct Level {
  int number;
  void (*load)();
  int16_t count;
  int last_cell;
};

const Level kLevels[] = {
    {1, verbos1, 33, 131},
    {2, verbos2, 37, 147},
    {3, verbos3, 35, 139},
    {4, verbos4, 29, 115},
};

// Code page 437 forms of the two meanings with "ñ".
const std::string kSonar =
    "so\xA4"
    "ar";
const std::string kEnsenar =
    "ense\xA4"
    "ar";

const char* const kColumn[] = {"infinitive", "simple past", "past participle", "meaning"};

struct Row {
  int level;
  int verb;
  std::array<std::string, 4> forms;
};

// The file is UTF-8; the program stores code page 437, where "ñ" is 0xA4.
std::string to_cp437(std::string text) {
  for (size_t p; (p = text.find("\xC3\xB1")) != std::string::npos;) text.replace(p, 2, "\xA4");
  return text;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// Rows of the reference file, header skipped; empty if the file is missing.
const std::vector<Row>& reference() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    std::ifstream in(VERBOS_TESTDATA "/verbos.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      std::vector<std::string> f = split_tabs(line);
      if (f.size() != 6) ADD_FAILURE() << "malformed line: " << line;
      if (f.size() != 6) continue;
      out.push_back({std::stoi(f[0]), std::stoi(f[1]), {}});
      for (int c = 0; c < 4; c++) out.back().forms[c] = to_cp437(f[2 + c]);
    }
    return out;
  }();
  return rows;
}

// Taken before main, so before any test has loaded a level.
struct StartState {
  bool table_empty = true;
  int16_t filas;
  bool nivel_empty;
};
const StartState kStart = [] {
  StartState s;
  for (const char* cell : ingles) s.table_empty = s.table_empty && cell == nullptr;
  s.filas = filas;
  s.nivel_empty = nivel[0] == '\0';
  return s;
}();

// Every test starts from the program's start state, whatever ran before it.
class VerbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char*& cell : ingles) cell = nullptr;
    filas = 0;
    nivel[0] = '\0';
  }

  // The forms of the loaded level, in cell order.
  static std::vector<std::string> loaded_forms() {
    std::vector<std::string> forms;
    for (int i = 0; i < 4 * filas; i++) forms.push_back(ingles[i] ? ingles[i] : "");
    return forms;
  }

  // Verb number of an infinitive in the loaded level, or -1.
  static int find_verb(const char* infinitive) {
    for (int v = 0; v < filas; v++)
      if (ingles[4 * v] && std::strcmp(ingles[4 * v], infinitive) == 0) return v;
    return -1;
  }
};

TEST(VerbsStart, NothingIsLoadedAtProgramStart) {
  EXPECT_TRUE(kStart.table_empty);
  EXPECT_EQ(kStart.filas, 0);
  EXPECT_TRUE(kStart.nivel_empty);
}

TEST_F(VerbsTest, EveryFormMatchesTheReferenceList) {
  ASSERT_EQ(reference().size(), 134u) << "tests/data/verbos.tsv missing or incomplete";
  int compared = 0;
  for (const Level& level : kLevels) {
    SCOPED_TRACE("level " + std::to_string(level.number));
    level.load();
    int rows = 0;
    for (const Row& row : reference()) {
      if (row.level != level.number) continue;
      EXPECT_EQ(row.verb, rows) << "reference rows out of order";
      rows++;
      for (int c = 0; c < 4; c++) {
        int cell = 4 * row.verb + c;
        ASSERT_LT(cell, 200);
        const char* stored = ingles[cell];
        ASSERT_NE(stored, nullptr) << "verb " << row.verb << " " << kColumn[c];
        EXPECT_EQ(stored, row.forms[c]) << "verb " << row.verb << " " << kColumn[c];
        compared++;
      }
    }
    EXPECT_EQ(filas, rows);
    for (int cell = 4 * rows; cell < 200; cell++) EXPECT_EQ(ingles[cell], nullptr) << cell;
  }
  EXPECT_EQ(compared, 536);
}

TEST_F(VerbsTest, CountAndFilledCellsPerLevel) {
  for (const Level& level : kLevels) {
    SCOPED_TRACE("level " + std::to_string(level.number));
    level.load();
    EXPECT_EQ(filas, level.count);
    EXPECT_EQ(4 * filas - 1, level.last_cell);
    for (int cell = 0; cell <= level.last_cell; cell++) EXPECT_NE(ingles[cell], nullptr) << cell;
    for (int cell = level.last_cell + 1; cell < 200; cell++)
      EXPECT_EQ(ingles[cell], nullptr) << cell;
  }
}

// The drill draws verb numbers up to filas - 1, so the last verb must be
// whole and end exactly at the level's last filled cell.
TEST_F(VerbsTest, LastVerbEndsAtLastFilledCell) {
  const struct {
    const Level& level;
    const char* infinitive;
    const char* meaning;
  } cases[] = {
      {kLevels[0], "write", "escribir"},
      {kLevels[1], "win", "ganar"},
      {kLevels[2], "wind", "dar cuerda al reloj"},
      {kLevels[3], "swell", "inflamarse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level.number));
    c.level.load();
    int first = 4 * (filas - 1);
    ASSERT_NE(ingles[first], nullptr);
    EXPECT_STREQ(ingles[first], c.infinitive);
    ASSERT_NE(ingles[c.level.last_cell], nullptr);
    EXPECT_STREQ(ingles[c.level.last_cell], c.meaning);
    EXPECT_EQ(first + 3, c.level.last_cell);
  }
}

// The drill compares typed bytes with these exactly, so any stray capital,
// blank or byte would make a right answer wrong.
TEST_F(VerbsTest, FormsAreCleanLowerCaseText) {
  for (const Level& level : kLevels) {
    SCOPED_TRACE("level " + std::to_string(level.number));
    level.load();
    for (const std::string& form : loaded_forms()) {
      SCOPED_TRACE(form);
      EXPECT_FALSE(form.empty());
      EXPECT_LE(form.size(), 20u);
      EXPECT_NE(form.front(), ' ');
      EXPECT_NE(form.back(), ' ');
      EXPECT_EQ(form.find("  "), std::string::npos);
      for (unsigned char b : form) {
        bool ascii_lower_or_blank = (b >= 'a' && b <= 'z') || b == ' ';
        EXPECT_TRUE(ascii_lower_or_blank || b == 0xA4) << "byte " << int(b);
      }
    }
  }
}

TEST_F(VerbsTest, OnlySonarAndEnsenarHoldTheByteForEnye) {
  std::multiset<std::string> found;
  for (const Level& level : kLevels) {
    level.load();
    for (const std::string& form : loaded_forms())
      if (form.find('\xA4') != std::string::npos)
        found.insert(std::to_string(level.number) + ":" + form);
  }
  const std::multiset<std::string> expected = {"2:" + kSonar, "2:" + kEnsenar, "2:" + kEnsenar};
  EXPECT_EQ(found, expected);
}

TEST_F(VerbsTest, TenMeaningsAndNoEnglishFormHoldBlanks) {
  int meanings_with_blanks = 0;
  for (const Level& level : kLevels) {
    level.load();
    std::vector<std::string> forms = loaded_forms();
    for (size_t i = 0; i < forms.size(); i++) {
      bool blank = forms[i].find(' ') != std::string::npos;
      if (i % 4 == 3)
        meanings_with_blanks += blank;
      else
        EXPECT_FALSE(blank) << "level " << level.number << ": " << forms[i];
    }
  }
  EXPECT_EQ(meanings_with_blanks, 10);
}

// The drill's answer fields are 20 columns wide; these are what fits them.
TEST_F(VerbsTest, LongestFormPerLevelAndColumn) {
  const struct {
    const Level& level;
    std::array<size_t, 4> longest;
    std::set<std::string> longest_of_level;
  } cases[] = {
      {kLevels[0], {5, 7, 7, 9}, {"construir", "encontrar"}},
      {kLevels[1], {10, 10, 10, 14}, {"dejar prestado"}},
      {kLevels[2], {7, 7, 9, 19}, {"dar cuerda al reloj"}},
      {kLevels[3], {9, 9, 9, 20}, {"andar a la pata coja"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level.number));
    c.level.load();
    std::vector<std::string> forms = loaded_forms();
    std::array<size_t, 4> longest{};
    size_t overall = 0;
    for (size_t i = 0; i < forms.size(); i++) {
      longest[i % 4] = std::max(longest[i % 4], forms[i].size());
      overall = std::max(overall, forms[i].size());
    }
    EXPECT_EQ(longest, c.longest);
    std::set<std::string> longest_of_level;
    for (const std::string& form : forms)
      if (form.size() == overall) longest_of_level.insert(form);
    EXPECT_EQ(longest_of_level, c.longest_of_level);
  }
}

TEST_F(VerbsTest, InfinitivesInAlphabeticalOrder) {
  for (const Level& level : kLevels) {
    level.load();
    for (int v = 1; v < filas; v++)
      EXPECT_LT(std::strcmp(ingles[4 * (v - 1)], ingles[4 * v]), 0)
          << "level " << level.number << ": " << ingles[4 * (v - 1)] << " before " << ingles[4 * v];
  }
}

TEST_F(VerbsTest, OnlyTheKnownMeaningsAreShared) {
  // Meaning -> the infinitives that share it, per level.
  const std::map<std::string, std::set<std::string>> expected[] = {
      {{"coger", {"catch", "take"}}, {"hacer", {"do", "make"}}, {"decir", {"say", "tell"}}},
      {{kEnsenar, {"show", "teach"}}},
      {},
      {{"lanzar", {"cast", "fling"}}},
  };
  for (const Level& level : kLevels) {
    level.load();
    std::map<std::string, std::set<std::string>> by_meaning;
    for (int v = 0; v < filas; v++) by_meaning[ingles[4 * v + 3]].insert(ingles[4 * v]);
    std::map<std::string, std::set<std::string>> shared;
    for (const auto& [meaning, infinitives] : by_meaning)
      if (infinitives.size() > 1) shared[meaning] = infinitives;
    EXPECT_EQ(shared, expected[level.number - 1]) << "level " << level.number;
  }
}

// A form repeated inside one verb ("put", "put", "put") is fine; the same
// English form under two verbs would make the drill's question ambiguous.
TEST_F(VerbsTest, NoEnglishFormBelongsToTwoVerbsOfOneLevel) {
  for (const Level& level : kLevels) {
    level.load();
    std::map<std::string, int> owner;
    for (int v = 0; v < filas; v++)
      for (int c = 0; c < 3; c++) {
        auto [it, inserted] = owner.emplace(ingles[4 * v + c], v);
        EXPECT_TRUE(inserted || it->second == v)
            << "level " << level.number << ": \"" << ingles[4 * v + c] << "\" in verbs "
            << it->second << " and " << v;
      }
  }
}

TEST_F(VerbsTest, NoInfinitiveInTwoLevels) {
  std::map<std::string, int> level_of;
  for (const Level& level : kLevels) {
    level.load();
    for (int v = 0; v < filas; v++) {
      auto [it, inserted] = level_of.emplace(ingles[4 * v], level.number);
      EXPECT_TRUE(inserted) << ingles[4 * v] << " in levels " << it->second << " and "
                            << level.number;
    }
  }
}

TEST(VerbsLabels, FourteenBytesOfCodePage437) {
  const char* const expected[] = {"1\xA7 de 1\xA7 Ciclo", "2\xA7 de 1\xA7 Ciclo",
                                  "1\xA7 de 2\xA7 Ciclo", "2\xA7 de 2\xA7 Ciclo"};
  for (int i = 0; i < 4; i++) {
    ASSERT_NE(etiquetas[i], nullptr);
    EXPECT_EQ(std::strlen(etiquetas[i]), 14u) << i;
    EXPECT_STREQ(etiquetas[i], expected[i]);
    EXPECT_EQ(etiquetas[i][1], '\xA7');
    EXPECT_EQ(etiquetas[i][7], '\xA7');
    EXPECT_LT(std::strlen(etiquetas[i]), sizeof nivel);
  }
}

// A loader that copied only its own filled cells would leave level 2's
// verbs 29 to 36 behind for the drill to draw.
TEST_F(VerbsTest, ShorterLevelAfterLongerEmptiesTheTail) {
  std::strcpy(nivel, etiquetas[1]);
  verbos2();
  ASSERT_NE(ingles[147], nullptr);
  std::strcpy(nivel, etiquetas[3]);
  verbos4();
  EXPECT_EQ(filas, 29);
  for (int cell = 116; cell <= 147; cell++) EXPECT_EQ(ingles[cell], nullptr) << cell;
  EXPECT_STREQ(nivel, "2\xA7 de 2\xA7 Ciclo");
}

TEST_F(VerbsTest, LoadersLeaveTheLabelAlone) {
  for (const Level& level : kLevels) {
    std::strcpy(nivel, "sentinel");
    level.load();
    EXPECT_STREQ(nivel, "sentinel") << "level " << level.number;
  }
}

// Choosing the loaded level again in the menu must give the same drill; the
// cells also point at the same stored texts, since loading copies nothing.
TEST_F(VerbsTest, LoadingTwiceGivesTheSameState) {
  for (const Level& level : kLevels) {
    SCOPED_TRACE("level " + std::to_string(level.number));
    level.load();
    std::array<const char*, 200> once;
    std::copy(std::begin(ingles), std::end(ingles), once.begin());
    int16_t filas_once = filas;
    kLevels[(level.number) % 4].load();
    level.load();
    level.load();
    EXPECT_TRUE(std::equal(once.begin(), once.end(), std::begin(ingles)));
    EXPECT_EQ(filas, filas_once);
  }
}

// Forms that differ from what a pupil might find elsewhere, and the longest
// one; the drill accepts only the stored text.
TEST_F(VerbsTest, FormsStandAsListed) {
  const struct {
    const Level& level;
    const char* infinitive;
    int column;
    const char* form;
  } cases[] = {
      {kLevels[2], "awake", 2, "awokened"},      {kLevels[0], "learn", 1, "learnt"},
      {kLevels[0], "learn", 2, "learnt"},        {kLevels[1], "dream", 1, "dreamt"},
      {kLevels[1], "burn", 2, "burnt"},          {kLevels[0], "smell", 1, "smelt"},
      {kLevels[1], "spell", 2, "spelt"},         {kLevels[2], "spill", 1, "spilt"},
      {kLevels[3], "spoil", 2, "spoilt"},        {kLevels[3], "lean", 1, "leant"},
      {kLevels[3], "leap", 2, "leapt"},          {kLevels[0], "hear", 3, "oir"},
      {kLevels[1], "lend", 3, "dejar prestado"}, {kLevels[3], "leap", 3, "andar a la pata coja"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.infinitive) + " " + kColumn[c.column]);
    c.level.load();
    int v = find_verb(c.infinitive);
    ASSERT_GE(v, 0) << "not in level " << c.level.number;
    EXPECT_STREQ(ingles[4 * v + c.column], c.form);
  }
  verbos4();
  int leap = find_verb("leap");
  ASSERT_GE(leap, 0);
  EXPECT_EQ(std::strlen(ingles[4 * leap + 3]), 20u) << "fills its whole answer field";
}

}  // namespace
