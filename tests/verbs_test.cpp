// The level lists and their loaders.
//
// tests/data/verbos.tsv holds the lists as written for the teachers, in
// UTF-8; every stored form is checked against it byte for byte, so what the
// lists hold (counts, last cells, longest forms) is said there alone. The
// rules the drill relies on (cell layout, field widths, byte values) are
// checked on the loaded table itself.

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
};

const Level kLevels[] = {{1, verbos1}, {2, verbos2}, {3, verbos3}, {4, verbos4}};

// Code page 437 form of the meaning with "ñ" that two verbs share.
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

// Only a meaning may be more than one word.
TEST_F(VerbsTest, NoEnglishFormHoldsBlanks) {
  for (const Level& level : kLevels) {
    level.load();
    std::vector<std::string> forms = loaded_forms();
    for (size_t i = 0; i < forms.size(); i++) {
      bool blank = forms[i].find(' ') != std::string::npos;
      if (i % 4 != 3) {
        EXPECT_FALSE(blank) << "level " << level.number << ": " << forms[i];
      }
    }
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

}  // namespace
