// What the screens say happened.
#include "screens/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "screens/screens.h"
#include "testkit/script_host.h"
#include "verbs/levels.h"

namespace {

using testkit::Fresh;

// Each event as one line; each awaited field is typed at once, with what
// `answers` holds for it ("x" where it holds nothing), and each stored form
// the marks name is kept in `stored`.
struct Recorder : screens::Observer {
  testkit::ScriptHost* host = nullptr;
  bool typing = true;  // false: the script has every key already
  std::map<std::pair<int, int>, std::string> answers, stored;
  std::vector<std::string> seen;

  void menu_shown(const char* const* texts, int count, const char* prompt) override {
    std::string line = "menu";
    for (int i = 0; i < count; ++i) line += std::string("|") + texts[i];
    seen.push_back(line + "|" + prompt);
  }
  void level_chosen(int level, const char* label) override {
    seen.push_back("level " + std::to_string(level) + " " + label);
  }
  void drill_started(int level) override { seen.push_back("started " + std::to_string(level)); }
  void question_shown(int question, int column, const char* form) override {
    seen.push_back("question " + where(question, column) + " " + form);
  }
  // Typing from inside the event puts the keys in the host before the program reads the field, so
  // a script holding the level alone carries a whole drill through to its last screen.
  void answer_awaited(int question, int column) override {
    seen.push_back("awaiting " + where(question, column));
    const auto it = answers.find({question, column});
    if (typing) host->type((it == answers.end() ? "x" : it->second) + "\r");
  }
  void answer_marked(int question, int column, const char* typed, const char* form,
                     bool right) override {
    // The stored form comes with wrong answers too, so a run that types "x" everywhere still
    // learns the right answer to each field it was asked.
    stored[{question, column}] = form;
    seen.push_back("answer " + where(question, column) + " " + typed +
                   (right ? " right" : " wrong"));
  }
  void drill_finished(int errors, const char* const* texts, int count) override {
    std::string line = "finished " + std::to_string(errors);
    for (int i = 0; i < count; ++i) line += std::string("|") + texts[i];
    seen.push_back(line);
  }

  static std::string where(int question, int column) {
    return std::to_string(question) + " " + std::to_string(column);
  }
};

struct EventsTest : testing::Test {
  Fresh f;
  Recorder recorder;
  void SetUp() override { start(); }
  // Apart from SetUp so that one test can run the program several times. It clears the events but
  // keeps answers, stored and typing, which is how a second run can use what the first one
  // learned. The fixed clock makes both runs ask the same questions.
  void start() {
    f.reset();
    recorder.host = &f.host;
    recorder.seen.clear();
    testkit::fake_clock(77);
    screens::set_observer(&recorder);
  }
  // The observer is a member of this fixture, so the screens must let go of it before the fixture
  // is destroyed.
  void TearDown() override { screens::set_observer(nullptr); }
};

const char kMenu[] =
    "menu|VERBOS IRREGULARES INGLESES|SECUNDARIA|M E N U|CICLO: PRIMERO|1. PRIMERO|2. SEGUNDO|"
    "CICLO: SEGUNDO|3. PRIMERO|4. SEGUNDO|F. FIN|Elige una opci\xA2n";

TEST_F(EventsTest, ADrillSaysEachQuestionFieldAndMarkInTheOrderTheyHappen) {
  // The same second gives the same drill: a first run learns its stored
  // forms, the second types them into every other field.
  EXPECT_EQ(f.run("2"), testkit::kStillWaiting);
  // Ten questions with three fields each, the fourth column being the one shown.
  ASSERT_EQ(recorder.stored.size(), 30u);
  // Fields whose question and column add up to an even number get their stored form and the rest
  // fall back to "x", so right and wrong marks are mixed: question 1 is answered in columns 1 and
  // 3, unless one of them is shown.
  for (const auto& [field, form] : recorder.stored)
    if ((field.first + field.second) % 2 == 0) recorder.answers[field] = form;
  start();
  EXPECT_EQ(f.run("2"), testkit::kStillWaiting);

  const auto& seen = recorder.seen;
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], kMenu);
  EXPECT_EQ(seen[1], std::string("level 2 ") + etiquetas[1]);
  EXPECT_EQ(seen[2], "started 2");
  // Then each question, its three fields each awaited and marked, and the end.
  size_t at = 3;
  int wrong = 0;
  for (int q = 1; q <= screens::kQuestions; ++q) {
    ASSERT_LT(at, seen.size());
    const std::string question = seen[at++];
    ASSERT_EQ(question.rfind("question " + std::to_string(q) + " ", 0), 0u) << question;
    // "question " is 9 characters long, so the search from there finds the space after the number,
    // and the column is the digit behind it: in "question 10 2 rung" the space is at 11 and the 2
    // at 12.
    const int shown = question[question.find(' ', 9) + 1] - '0';
    for (int c = 0; c < screens::kColumns; ++c) {
      if (c == shown) continue;
      const auto typed = recorder.answers.find({q, c});
      // Worked out from what was typed and not from the event, so the program's own mark is put to
      // the test.
      const bool right = typed != recorder.answers.end();
      wrong += !right;
      const std::string where = Recorder::where(q, c);
      ASSERT_LT(at + 1, seen.size());
      EXPECT_EQ(seen[at++], "awaiting " + where);
      EXPECT_EQ(seen[at++],
                "answer " + where + (right ? " " + typed->second + " right" : " x wrong"));
    }
  }
  // One event must be left, the end of the drill; a second one after it would fail here.
  ASSERT_EQ(at + 1, seen.size());
  EXPECT_EQ(seen[at], "finished " + std::to_string(wrong) + "|Fallos = " + std::to_string(wrong) +
                          "|M = Men\xA3|C = Continuar con el mismo nivel|F = Fin");
}

TEST_F(EventsTest, TheEndIsTheHostsAloneAndNoEventFollowsTheLastScreen) {
  std::string drill = "1";
  for (int i = 0; i < 3 * screens::kQuestions; ++i) drill += "x\r";
  struct Case {
    std::string keys;
    std::string last;  // how the last event begins
  } cases[] = {{"f", "menu|"}, {drill + "F", "finished "}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    start();
    // The script already holds the answers, so keys typed by the recorder as well would be read as
    // answers to later fields.
    recorder.typing = false;
    EXPECT_EQ(f.run(k.keys), testkit::ended(0));
    ASSERT_FALSE(recorder.seen.empty());
    EXPECT_EQ(recorder.seen.back().rfind(k.last, 0), 0u) << recorder.seen.back();
  }
}

TEST(Headings, AreTheHeaderLinesColumnsWithoutPadding) {
  const char* want[] = {"INFINITIVE", "SIMPLE PAST", "PAST PARTICIPLE", "MEANING"};
  for (int c = 0; c < screens::kColumns; ++c) EXPECT_STREQ(screens::heading(c), want[c]);
  // One past the last column gives an empty text, not a null pointer.
  EXPECT_STREQ(screens::heading(4), "");
}

}  // namespace
