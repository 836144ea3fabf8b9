// What the screens say happened, and the stream the page reads it from.
#include "screens/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "hosts/web/event_json.h"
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
  void answer_awaited(int question, int column) override {
    seen.push_back("awaiting " + where(question, column));
    const auto it = answers.find({question, column});
    if (typing) host->type((it == answers.end() ? "x" : it->second) + "\r");
  }
  void answer_marked(int question, int column, const char* typed, const char* form,
                     bool right) override {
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
  void start() {
    f.reset();
    recorder.host = &f.host;
    recorder.seen.clear();
    testkit::fake_clock(77);
    screens::set_observer(&recorder);
  }
  void TearDown() override { screens::set_observer(nullptr); }
};

const char kMenu[] =
    "menu|VERBOS IRREGULARES INGLESES|SECUNDARIA|M E N U|CICLO: PRIMERO|1. PRIMERO|2. SEGUNDO|"
    "CICLO: SEGUNDO|3. PRIMERO|4. SEGUNDO|F. FIN|Elige una opci\xA2n";

TEST_F(EventsTest, ADrillSaysEachQuestionFieldAndMarkInTheOrderTheyHappen) {
  // The same second gives the same drill: a first run learns its stored
  // forms, the second types them into every other field.
  EXPECT_EQ(f.run("2"), testkit::kStillWaiting);
  ASSERT_EQ(recorder.stored.size(), 30u);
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
    const int shown = question[question.find(' ', 9) + 1] - '0';
    for (int c = 0; c < screens::kColumns; ++c) {
      if (c == shown) continue;
      const auto typed = recorder.answers.find({q, c});
      const bool right = typed != recorder.answers.end();
      wrong += !right;
      const std::string where = Recorder::where(q, c);
      ASSERT_LT(at + 1, seen.size());
      EXPECT_EQ(seen[at++], "awaiting " + where);
      EXPECT_EQ(seen[at++],
                "answer " + where + (right ? " " + typed->second + " right" : " x wrong"));
    }
  }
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
    recorder.typing = false;
    EXPECT_EQ(f.run(k.keys), testkit::ended(0));
    ASSERT_FALSE(recorder.seen.empty());
    EXPECT_EQ(recorder.seen.back().rfind(k.last, 0), 0u) << recorder.seen.back();
  }
}

TEST(Headings, AreTheHeaderLinesColumnsWithoutPadding) {
  const char* want[] = {"INFINITIVE", "SIMPLE PAST", "PAST PARTICIPLE", "MEANING"};
  for (int c = 0; c < screens::kColumns; ++c) EXPECT_STREQ(screens::heading(c), want[c]);
  EXPECT_STREQ(screens::heading(4), "");
}

// The stream's JSON, one object an event.
std::vector<std::string> sent;
void record(const char* json) {
  sent.emplace_back(json);
}

TEST(EventJson, EachEventAsOneJsonObjectInUtf8) {
  sent.clear();
  web::EventJson r(record);
  const char* menu_texts[] = {"M E N U", "1. PRIMERO"};
  const char* finished[] = {"Fallos = 3", "M = Men\xA3", "F = Fin"};
  r.menu_shown(menu_texts, 2, "Elige una opci\xA2n");
  r.level_chosen(2, "2\xA7 de 1\xA7 Ciclo");
  r.drill_started(2);
  r.question_shown(1, 2, "rung");
  r.answer_awaited(1, 0);
  r.answer_marked(1, 3,
                  "ense\xA4"
                  "ar \"\\",
                  "ense\xA4"
                  "ar",
                  false);
  r.answer_marked(1, 1, "rang", "rang", true);
  r.drill_finished(3, finished, 3);
  const std::vector<std::string> want = {
      R"({"kind":"menu","texts":["M E N U","1. PRIMERO"],"prompt":"Elige una opción"})",
      R"({"kind":"level","level":2,"label":"2º de 1º Ciclo"})",
      R"({"kind":"started","level":2})",
      R"({"kind":"question","question":1,"column":2,"field":"participle",)"
      R"("heading":"PAST PARTICIPLE","lang":"en","questions":10,"form":"rung"})",
      R"({"kind":"awaiting","question":1,"column":0,"field":"infinitive",)"
      R"("heading":"INFINITIVE","lang":"en"})",
      R"({"kind":"answer","question":1,"column":3,"field":"meaning",)"
      R"("heading":"MEANING","lang":"es","typed":"enseñar \"\\","stored":"enseñar","right":false})",
      R"({"kind":"answer","question":1,"column":1,"field":"past",)"
      R"("heading":"SIMPLE PAST","lang":"en","typed":"rang","stored":"rang","right":true})",
      R"({"kind":"finished","errors":3,"count":"Fallos = 3","hints":["M = Menú","F = Fin"]})",
  };
  EXPECT_EQ(sent, want);
}

// Whole events only: the widest an answer can be, every event of a real
// run, and one that cannot fit, which goes as "overflow" rather than cut.
TEST(EventJson, TheWidestEventsGoWholeAndNoneIsEverCut) {
  // 27 typed characters (the most a field takes), each three bytes in
  // UTF-8; the stored form's 20 the same; the question and column widest.
  const std::string typed(27, '\xC9'), stored(20, '\xC9');
  std::string box;
  for (int i = 0; i < 27; ++i) box += "╔";
  sent.clear();
  web::EventJson r(record);
  r.answer_marked(screens::kQuestions, screens::kColumns - 1, typed.c_str(), stored.c_str(), false);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"({"kind":"answer","question":10,"column":3,"field":"meaning",)"
                     R"("heading":"MEANING","lang":"es","typed":")" +
                         box + R"(","stored":")" + box.substr(0, 20 * 3) + R"(","right":false})");

  // The real program: its menu, a drill of the widest answers, half of them
  // quotes, which JSON escapes, and the end.
  Fresh f;
  testkit::fake_clock(77);
  sent.clear();
  screens::set_observer(&r);
  std::string keys = "1";
  for (int i = 0; i < 3 * screens::kQuestions; ++i)
    keys += std::string(27, i % 2 ? '"' : '\xC9') + "\r";
  EXPECT_EQ(f.run(keys + "f"), testkit::ended(0));
  screens::set_observer(nullptr);
  ASSERT_EQ(sent.size(), 3u + 10u * 7u + 1u);  // menu, level, started; 10 x 7; finished
  for (const std::string& json : sent) {
    EXPECT_EQ(json.find("overflow"), std::string::npos) << json;
    EXPECT_EQ(json.back(), '}') << json;
  }
  EXPECT_NE(sent[5].find(R"("typed":")" + box + '"'), std::string::npos) << sent[5];

  // Past the room: the one fixed event instead.
  sent.clear();
  const std::string huge(web::EventJson::kRoom, '\xC9');
  r.question_shown(1, 0, huge.c_str());
  EXPECT_EQ(sent, std::vector<std::string>{R"({"kind":"overflow"})"});
}

}  // namespace
