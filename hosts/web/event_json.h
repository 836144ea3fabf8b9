// The screens' events as a stream of JSON objects, one an event, in UTF-8:
// what a page script reads of the program, so that it knows what happened
// without reading the screen. Wired by the web program's entry (main.cpp).
//
//   {"kind":"menu","texts":[...],"prompt":"..."}
//   {"kind":"level","level":2,"label":"..."}
//   {"kind":"started","level":2}
//   {"kind":"awaiting","question":1,"column":0,"field":"infinitive",
//    "heading":"INFINITIVE","lang":"en"}
//   {"kind":"question", as "awaiting" for the shown form's column, "questions":10,
//    "form":"rung"}
//   {"kind":"answer", as "awaiting", "typed":"...","stored":"...","right":true}
//   {"kind":"finished","errors":11,"count":"Fallos = 11","hints":[...]}
//   {"kind":"overflow"}   an event that did not fit, sent instead of a cut one
//
// "lang" is the language of the column's forms: "es" for the meaning.
#pragma once

#include "hosts/web/json.h"
#include "screens/events.h"

namespace web {

class EventJson final : public screens::Observer {
 public:
  // `send` takes each event's JSON text, NUL-terminated, for that call only.
  explicit EventJson(void (*send)(const char* json)) : send_(send) {}

  // Room for the longest event: the menu's texts, or an answer of 27
  // characters with its stored form, each up to three bytes in UTF-8. An
  // event that still does not fit is sent as "overflow", never cut: a cut
  // one would not parse, and could end inside a character.
  static constexpr size_t kRoom = 1024;

  void menu_shown(const char* const* texts, int text_count, const char* prompt) override;
  void level_chosen(int level, const char* label) override;
  void drill_started(int level) override;
  void question_shown(int question, int column, const char* form) override;
  void answer_awaited(int question, int column) override;
  void answer_marked(int question, int column, const char* typed, const char* stored,
                     bool right) override;
  void drill_finished(int errors, const char* const* texts, int text_count) override;

 private:
  pc::Json begin(const char* kind);
  void texts(pc::Json& json, const char* name, const char* const* list, int text_count);
  void field(pc::Json& json, int question, int column);
  void send(pc::Json& json);

  void (*send_)(const char* json);
  char buffer_[kRoom];
};

}  // namespace web
