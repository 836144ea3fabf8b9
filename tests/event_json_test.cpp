// The stream the page reads the screens' events from: each event one JSON
// object, whole or not at all.
#include "hosts/web/event_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/events.h"
#include "screens/screens.h"
#include "testkit/script_host.h"

namespace {

using testkit::Fresh;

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
