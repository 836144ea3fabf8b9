// The frame, the menu and the drill, run on the screen model alone.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/pc_keys.h"
#include "screens/chance.h"
#include "screens/screens.h"
#include "testkit/golden.h"
#include "testkit/key_codes.h"
#include "testkit/script_host.h"
#include "testkit/vterm_screen.h"
#include "verbs/levels.h"

namespace {

using testkit::Fresh;
using testkit::kReturned;
using testkit::kStillWaiting;
using testkit::row_bytes;

// ---------------------------------------------------------------- the frame

// What a frame should leave in one cell: its box character, or -1 for a cell
// that is not on its border.
int border_char(int col, int row, int x1, int y1, int x2, int y2) {
  const int right = x2 + 1;
  if (col < x1 || col > right || row < y1 || row > y2) return -1;
  const bool top = row == y1, bottom = row == y2;
  if (col == x1) return top ? 0xC9 : bottom ? 0xC8 : 0xBA;
  if (col == right) return top ? 0xBB : bottom ? 0xBC : 0xBA;
  return top || bottom ? 0xCD : -1;
}

TEST(Marco, DrawsOnlyTheBorderOverWhatStands) {
  struct Case {
    int mode;
    int16_t x1, y1, x2, y2;
    int end_col, end_row;  // the cursor after the call
  } cases[] = {
      {1, 1, 1, 39, 24, 1, 25},    // right side in the last column: each wraps
      {1, 2, 11, 38, 22, 40, 22},  // the menu's inner frame
      {3, 10, 5, 30, 6, 32, 6},    // two rows: no sides at all
      {3, 7, 3, 7, 9, 9, 9},       // x2 = x1: no line, corners side by side
      {3, 1, 1, 79, 24, 1, 25},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "marco(" << k.x1 << ", " << k.y1 << ", " << k.x2 << ", "
                                    << k.y2 << ") in mode " << k.mode);
    Fresh f;
    pc::Screen& s = f.screen();
    pc::textmode(k.mode);
    // Text everywhere in another colour, to see what the frame leaves alone.
    pc::textbackground(1);
    pc::textcolor(7);
    for (int r = 1; r <= 24; ++r) {
      pc::gotoxy(1, r);
      for (int c = 1; c <= s.cols; ++c) pc::cprintf("o");
    }
    pc::textbackground(4);
    pc::textcolor(14);
    marco(k.x1, k.y1, k.x2, k.y2);
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= s.cols; ++c) {
        int want = border_char(c, r, k.x1, k.y1, k.x2, k.y2);
        uint8_t ch = s.ch[r - 1][c - 1], attr = s.attr[r - 1][c - 1];
        if (want >= 0) {
          ASSERT_EQ(ch, want) << "col " << c << " row " << r;
          ASSERT_EQ(attr, 0x4E) << "col " << c << " row " << r;
        } else if (r < 25) {
          ASSERT_EQ(ch, 'o') << "col " << c << " row " << r;
          ASSERT_EQ(attr, 0x17) << "col " << c << " row " << r;
        }
      }
    EXPECT_EQ(s.x, k.end_col);
    EXPECT_EQ(s.y, k.end_row);
    EXPECT_EQ(s.current, 0x4E);
    EXPECT_EQ(s.scrolls, 0);
  }
}

TEST(Marco, CornerInTheLastCellScrollsTheScreen) {
  Fresh f;
  pc::textmode(1);
  marco(1, 2, 39, 25);
  pc::Screen& s = f.screen();
  EXPECT_EQ(s.scrolls, 1);
  EXPECT_EQ(s.ch[0][0], 0xC9);    // the top line moved up to row 1
  EXPECT_EQ(s.ch[23][39], 0xBC);  // and the bottom corner to row 24
  EXPECT_EQ(row_bytes(s, 25), std::string(40, ' '));
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 25);
}

// ----------------------------------------------------------------- the menu

struct MenuTest : testing::Test {
  Fresh f;
  testkit::Stop run(std::string_view keys) { return f.run(keys, menu); }
};

TEST_F(MenuTest, ScreenAsDrawn) {
  EXPECT_EQ(run(""), kStillWaiting);
  const pc::Screen& s = f.screen();
  testkit::expect_golden(s, "menu.golden");
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.x, 20);
  EXPECT_EQ(s.y, 23);
  EXPECT_EQ(s.current, 0x75);  // magenta on light grey while it waits
  EXPECT_EQ(s.scrolls, 0);
  EXPECT_EQ(f.host.waits, 1);
}

TEST_F(MenuTest, DrawsWholeOverWhateverWasThere) {
  pc::textbackground(3);
  pc::textcolor(12);
  pc::clrscr();
  for (int i = 0; i < 2000; ++i) pc::cprintf("?");
  EXPECT_EQ(run(""), kStillWaiting);
  testkit::expect_golden(f.screen(), "menu.golden");
}

TEST_F(MenuTest, KeysItDoesNotKnowChangeNothing) {
  EXPECT_EQ(run(""), kStillWaiting);
  const std::string before = testkit::picture(f.screen());
  // Digits, letters, Space, Enter, Escape, Backspace, Ctrl+C, and extended
  // keys whose second code is no menu key (Up, F1, Alt+Q).
  EXPECT_EQ(
      run("05aZ \r\x1b\x08\x03" +
          testkit::script(testkit::keys({testkit::ext(pc::NamedKey::kUp),
                                         testkit::ext(pc::NamedKey::kF1), testkit::alt('Q')})) +
          "x"),
      kStillWaiting);
  EXPECT_EQ(testkit::picture(f.screen()), before);
  EXPECT_EQ(nivel[0], 0);
  EXPECT_EQ(filas, 0);
}

TEST_F(MenuTest, LevelKeysLoadTheirLevel) {
  struct Case {
    std::string keys;
    const char* label;
    int16_t verbs;
  } cases[] = {
      {"1", "1\xA7 de 1\xA7 Ciclo", 33},
      {"2", "2\xA7 de 1\xA7 Ciclo", 37},
      {"3", "1\xA7 de 2\xA7 Ciclo", 35},
      {"4", "2\xA7 de 2\xA7 Ciclo", 29},
      {"x9\r3", "1\xA7 de 2\xA7 Ciclo", 35},  // after keys it dropped
      // Alt+M: its 0 is dropped, and its second code, 50, acts as the 2.
      {testkit::script(testkit::alt('M')), "2\xA7 de 1\xA7 Ciclo", 37},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.keys));
    f.reset();
    EXPECT_EQ(run(k.keys), kReturned);
    EXPECT_STREQ(nivel, k.label);
    EXPECT_EQ(filas, k.verbs);
    EXPECT_EQ(f.host.pending(), 0u);
    // Returns with the menu still up, waiting colours current.
    testkit::expect_golden(f.screen(), "menu.golden");
    EXPECT_EQ(f.screen().current, 0x75);
  }
}

TEST_F(MenuTest, FEndsFromTheMenuInEitherCase) {
  // Ctrl+F9's second code is 102, an f.
  const std::string ctrl_f9 = testkit::script(pc::NamedKey::kF9, testkit::Held::kCtrl);
  for (const std::string& keys : std::vector<std::string>{"F", "f", "7F", ctrl_f9}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    f.reset();
    EXPECT_EQ(run(keys), testkit::ended(0));
    const pc::Screen& s = f.screen();
    EXPECT_EQ(s.mode, 3);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row_bytes(s, r), std::string(80, ' '));
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) ASSERT_EQ(s.attr[r][c], 0x07);
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.y, 1);
    EXPECT_EQ(s.current, 0x07);
    EXPECT_EQ(nivel[0], 0);
  }
}

TEST_F(MenuTest, ChoosingALevelAgainLoadsItAgain) {
  EXPECT_EQ(run("1"), kReturned);
  const char* first[200];
  std::memcpy(first, ingles, sizeof first);
  ingles[0] = "tampered";
  nivel[3] = 'X';
  EXPECT_EQ(run("1"), kReturned);
  EXPECT_EQ(std::memcmp(first, ingles, sizeof first), 0);
  EXPECT_STREQ(nivel, "1\xA7 de 1\xA7 Ciclo");
}

// ---------------------------------------------------------------- the drill

// One question as the drill should ask it: the drawn verb, by infinitive,
// and the column of the form shown.
struct Question {
  const char* verb;
  int shown;
};

// Level 2 with the clock's low 16 bits at 77.
const Question kLevel2Seed77[10] = {
    {"ring", 2}, {"send", 3}, {"teach", 3}, {"teach", 2}, {"win", 0},
    {"burn", 1}, {"feel", 2}, {"steal", 0}, {"throw", 3}, {"stand", 0},
};

int verb_index(const char* infinitive) {
  for (int v = 0; v < filas; ++v)
    if (std::strcmp(ingles[4 * v], infinitive) == 0) return v;
  ADD_FAILURE() << "no verb " << infinitive;
  return 0;
}

struct DrillTest : testing::Test {
  Fresh f;
  void load(int level, long clock) {
    std::strcpy(nivel, etiquetas[level - 1]);
    load_level(level);
    testkit::fake_clock(clock);
  }

  // Runs one drill, typing into each field what `answer` gives for question
  // i and column c (Enter is added); fails if the drill is still asking
  // when it gives nothing more.
  void drill(const std::function<std::string(int i, int c)>& answer) {
    f.host.on_empty = [&](testkit::ScriptHost& h, const pc::Screen& s) {
      if (s.mode != 3 || s.y < 2 || s.y > 21 || s.y % 2 != 0 || (s.x - 1) % 20 != 0) return;
      h.type(answer((s.y - 2) / 2, (s.x - 1) / 20) + "\r");
    };
    EXPECT_EQ(testkit::run(verbos), kReturned);
  }

  // The right form for question i, column c of a known drill.
  static std::string right(const Question* q, int i, int c) {
    return ingles[4 * verb_index(q[i].verb) + c];
  }
  const pc::Screen& screen() { return f.screen(); }
  std::string fallos() { return row_bytes(screen(), 23, 35, 12); }
};

TEST_F(DrillTest, QuestionsOfAKnownSeedAndTheScreenAfterTheSetUp) {
  // The high bits of the clock do not matter; only its low 16 bits seed.
  load(2, 5 * 65536L + 77);
  f.host.on_empty = [](testkit::ScriptHost&, const pc::Screen&) {};
  EXPECT_EQ(testkit::run(verbos), kStillWaiting);
  const pc::Screen& s = screen();
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(row_bytes(s, 1),
            "INFINITIVE          SIMPLE PAST         PAST PARTICIPLE     MEANING             ");
  for (int c = 0; c < 80; ++c) EXPECT_EQ(s.attr[0][c], 0x74);
  EXPECT_EQ(row_bytes(s, 24, 33, 14), "2\xA7 de 1\xA7 Ciclo");
  EXPECT_EQ(row_bytes(s, 2, 41, 4), "rung");
  EXPECT_EQ(s.attr[1][40], 0x5F);  // white on magenta
  EXPECT_EQ(s.attr[1][44], 0x17);  // the rest stays the cleared blue
  EXPECT_EQ(s.x, 1);               // waiting in the first field
  EXPECT_EQ(s.y, 2);
  EXPECT_EQ(s.current, 0x6F);  // echo in white on brown
}

TEST_F(DrillTest, EveryQuestionOfAKnownSeed) {
  load(2, 77);
  std::vector<Question> asked;
  drill([&](int i, int c) {
    if (asked.size() == static_cast<size_t>(i)) {
      // The shown form is on the question row in white on magenta.
      for (int col = 0; col < 4; ++col)
        if (screen().attr[2 * i + 1][20 * col] == 0x5F) asked.push_back({nullptr, col});
    }
    return right(kLevel2Seed77, i, c);
  });
  ASSERT_EQ(asked.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const int shown = kLevel2Seed77[i].shown;
    EXPECT_EQ(asked[i].shown, shown);
    const std::string form = right(kLevel2Seed77, i, shown);
    EXPECT_EQ(row_bytes(screen(), 2 * i + 2, 1 + 20 * shown, form.size()), form);
    EXPECT_EQ(row_bytes(screen(), 2 * i + 3), std::string(80, ' '));
  }
  EXPECT_EQ(fallos(), "Fallos = 0  ");
}

// One typed answer, at one field of the known drill; every other field is
// answered right, so the count tells whether this one was taken as right.
struct Typed {
  const char* what;
  int question, column;
  std::string keys;
  bool right;
};

const Typed kTyped[] = {
    {"right", 0, 0, "ring", true},
    {"capital letter", 0, 0, "Ring", false},
    {"all capitals", 0, 1, "RANG", false},
    {"leading blank", 0, 0, " ring", false},
    {"trailing blank", 0, 0, "ring ", false},
    {"empty", 0, 3, "", false},
    {"prefix only", 0, 3, "llama", false},
    {"longer", 0, 3, "llamara", false},
    {"Backspace erases", 0, 0, "rinx\bg", true},
    {"Left arrow erases", 0, 0, "rinx" + testkit::script(pc::NamedKey::kLeft) + "g", true},
    {"erasing past the start", 0, 0, "x\b\b\bring", true},
    {"other extended keys ignored", 0, 0,
     "ri" + testkit::script(pc::NamedKey::kUp) + "n" + testkit::script(pc::NamedKey::kRight) + "g",
     true},
    {"the byte for n with tilde", 3, 3,
     "ense\xA4"
     "ar",
     true},
    {"plain n for n with tilde", 3, 3, "ensenar", false},
    {"accent where none is stored", 4, 3, "gan\xA0r", false},
    {"blanks as stored", 9, 3, "levantarse", true},
    {"28 characters, cut at 27", 7, 3, "robar" + std::string(23, 'x'), false},
    {"a shown meaning: the other verb's infinitive", 2, 0, "show", false},
    {"a shown meaning: the other verb's past", 2, 1, "showed", false},
    {"a shown meaning: the drawn verb", 2, 2, "taught", true},
};

TEST_F(DrillTest, EachTypedAnswerIsMarkedExactly) {
  for (const Typed& t : kTyped) {
    SCOPED_TRACE(t.what);
    f.reset();
    load(2, 77);
    drill([&](int i, int c) {
      return i == t.question && c == t.column ? t.keys : right(kLevel2Seed77, i, c);
    });
    EXPECT_EQ(fallos(), t.right ? "Fallos = 0  " : "Fallos = 1  ");
    // A wrong answer has the stored form under it, blinking light green on
    // red; a right one leaves the correction row blank.
    const std::string stored = right(kLevel2Seed77, t.question, t.column);
    const int row = 2 * t.question + 3, col = 1 + 20 * t.column;
    if (t.right) {
      EXPECT_EQ(row_bytes(screen(), row, col, 20), std::string(20, ' '));
    } else {
      EXPECT_EQ(row_bytes(screen(), row, col, stored.size()), stored);
      EXPECT_EQ(screen().attr[row - 1][col - 1], 0xCA);
    }
  }
}

TEST_F(DrillTest, AnswersHoldAtMost27Characters) {
  load(2, 77);
  std::string typed = std::string("llamar") + std::string(30, 'x');
  drill([&](int i, int c) {
    if (i == 0 && c == 3) return typed;
    if (i == 0 && c == 1) return std::string(27, 'y') + "\b\b" + "zz";
    return right(kLevel2Seed77, i, c);
  });
  // The echo stops at 27 characters: 20 in the field, 7 wrapped onto the
  // start of the correction row, where the past's correction stood.
  EXPECT_EQ(row_bytes(screen(), 2, 61, 20), typed.substr(0, 20));
  EXPECT_EQ(row_bytes(screen(), 3, 1, 8), "xxxxxxx ");
  EXPECT_EQ(screen().attr[2][6], 0x6F);
  // The field at column 21 overflowed over the shown form at 41 (27
  // characters, the last two erased and typed again).
  EXPECT_EQ(row_bytes(screen(), 2, 21, 27), std::string(25, 'y') + "zz");
  EXPECT_EQ(fallos(), "Fallos = 2  ");
}

// A drill as tests/data/<name> writes it for this test and the page's: the
// level, the clock, and each question's answers as the keys' PC codes.
struct DrillScript {
  int level = 0;
  long clock = 0;
  std::vector<std::vector<std::string>> typed;
};

// One answer's text: its characters as code page bytes, the keys named in
// it as their codes.
std::string answer_keys(std::string_view text) {
  const std::pair<std::string_view, std::string> named[] = {
      {"<Backspace>", "\b"}, {"<Left>", testkit::script(pc::NamedKey::kLeft)}};
  std::string out;
  for (size_t at = 0; at < text.size();) {
    bool was_named = false;
    for (const auto& [name, codes] : named) {
      if (text.substr(at, name.size()) != name) continue;
      out += codes;
      at += name.size();
      was_named = true;
    }
    if (was_named) continue;
    const size_t end = text.find('<', at + 1);
    for (char32_t ch : testkit::utf8_to_u32(text.substr(at, end - at))) {
      const int byte = pc::cp437_from_unicode(ch);
      EXPECT_GE(byte, 0) << "no code page byte for U+" << std::hex << static_cast<int>(ch);
      out += static_cast<char>(byte);
    }
    at = end;
  }
  return out;
}

DrillScript read_drill(const std::string& name) {
  const std::string path = std::string(VERBOS_TESTDATA) + "/" + name;
  std::ifstream in(path);
  EXPECT_TRUE(in) << "no drill " << path;
  DrillScript d;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '"') {
      std::istringstream words(line);
      std::string key;
      words >> key;
      if (key == "level") words >> d.level;
      if (key == "clock") words >> d.clock;
      continue;
    }
    // Three quoted answers; the comment after them may quote too.
    std::vector<std::string> answers;
    for (size_t open = line.find('"'); answers.size() < 3 && open != std::string::npos;) {
      const size_t close = line.find('"', open + 1);
      if (close == std::string::npos) break;
      answers.push_back(answer_keys(std::string_view(line).substr(open + 1, close - open - 1)));
      open = line.find('"', close + 1);
    }
    d.typed.push_back(answers);
  }
  return d;
}

TEST_F(DrillTest, KnownDrillAsAPicture) {
  // The typed texts of the whole drill, question by question, in the order
  // the fields are asked; right answers print nothing under them.
  const DrillScript script = read_drill("drill-level2.keys");
  ASSERT_EQ(script.typed.size(), 10u);
  for (const auto& answers : script.typed) ASSERT_EQ(answers.size(), 3u);
  load(script.level, script.clock);
  std::vector<int> next(10, 0);
  drill([&](int i, int) { return script.typed[i][next[i]++]; });
  const pc::Screen& s = screen();
  testkit::expect_golden(s, "drill-level2.golden");
  EXPECT_EQ(fallos(), "Fallos = 11 ");
  std::string hints(80, ' ');
  hints.replace(1, 8, "M = Men\xA3");
  hints.replace(24, 32, "C = Continuar con el mismo nivel");
  hints.replace(72, 7, "F = Fin");
  EXPECT_EQ(row_bytes(s, 25), hints);
  for (int c : {2, 9, 25, 56, 73, 79}) EXPECT_EQ(s.attr[24][c - 1], 0xA0) << c;
  EXPECT_EQ(s.attr[24][79], 0x17);
  EXPECT_EQ(s.x, 40);
  EXPECT_EQ(s.y, 24);
  EXPECT_EQ(s.scrolls, 0);
  EXPECT_EQ(f.host.pending(), 0u);  // no key read after the last answer
}

TEST_F(DrillTest, LongestCorrectionFillsItsFieldAndNothingScrolls) {
  // Level 4 with this seed asks "leap" last, its meaning "andar a la pata
  // coja" being the longest form of all: as a correction on row 21 it ends
  // in column 80 and wraps the cursor to row 22 only.
  load(4, 7);
  drill([](int, int) { return std::string(); });
  const pc::Screen& s = screen();
  EXPECT_EQ(row_bytes(s, 21, 61, 20), "andar a la pata coja");
  EXPECT_EQ(row_bytes(s, 22), std::string(80, ' '));
  for (int c = 0; c < 80; ++c) EXPECT_EQ(s.attr[21][c], 0x17);
  EXPECT_EQ(s.scrolls, 0);
  EXPECT_EQ(fallos(), "Fallos = 30 ");
  // Every answer empty: the fields stay the cleared blue.
  EXPECT_EQ(row_bytes(s, 20, 21, 60), std::string(60, ' '));
  EXPECT_EQ(s.attr[19][20], 0x17);
}

TEST_F(DrillTest, SameSecondSameDrillAndEachDrillStartsAfresh) {
  const long second = 1234567;
  load(1, second);
  drill([](int, int) { return std::string("x"); });
  const std::string first = testkit::picture(screen());
  EXPECT_EQ(fallos(), "Fallos = 30 ");
  drill([](int, int) { return std::string("x"); });
  EXPECT_EQ(testkit::picture(screen()), first);
  testkit::fake_clock(second + 1);
  drill([](int, int) { return std::string("x"); });
  EXPECT_NE(testkit::picture(screen()), first);
}

TEST(Draw, VerbsAndColumnsAreUniformOverEverySeed) {
  // Over every 16-bit seed and the ten draws of each drill, for a level of
  // 37 verbs. A bound of 100 on chi-square (36 and 3 degrees of freedom)
  // leaves fair draws far below it, while a bias of a few percent on one
  // verb or column, or a verb drawn from the wrong value, goes far above.
  const int verbs = 37;
  std::vector<long> per_verb(verbs), per_column(4);
  std::map<std::pair<int, int>, long> pairs;  // (verb, column)
  long draws = 0;
  for (long seed = 0; seed < 65536; ++seed) {
    chance::srand(static_cast<uint16_t>(seed));
    for (int i = 0; i < 10; ++i) {
      int32_t v = (verbs * chance::rand()) / 32768;
      int32_t c = (4 * chance::rand()) / 32768;
      ASSERT_GE(v, 0);
      ASSERT_LT(v, verbs);
      ++per_verb[v];
      ++per_column[c];
      ++pairs[{v, c}];
      ++draws;
    }
  }
  auto chi2 = [&](const std::vector<long>& counts) {
    double want = double(draws) / counts.size(), sum = 0;
    for (long n : counts) sum += (n - want) * (n - want) / want;
    return sum;
  };
  EXPECT_LT(chi2(per_verb), 100.0);
  EXPECT_LT(chi2(per_column), 100.0);
  // The verb and the column of one question are independent of each other:
  // all 148 pairs equally likely (147 degrees of freedom).
  std::vector<long> joint;
  for (auto& [key, n] : pairs) joint.push_back(n);
  ASSERT_EQ(joint.size(), 148u);
  EXPECT_LT(chi2(joint), 250.0);
}

TEST(Generator, RangeAndRepeatability) {
  chance::srand(1);
  const int first[] = {16838, 5758, 10113, 17515};
  for (int want : first) EXPECT_EQ(chance::rand(), want);
  int lo = 32767, hi = 0;
  chance::srand(65535);
  for (int i = 0; i < 200000; ++i) {
    int r = chance::rand();
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 32767);
}

}  // namespace
