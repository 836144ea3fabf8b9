/*
 * Turns each call from the screens into one JSON object and hands its text to the callback before
 * returning. Each event method opens the object with begin(), adds its own members and ends with
 * send(), which closes it. Every event is written into the same buffer_, so one must be sent
 * before the next is begun.
 */
#include "hosts/web/event_json.h"

#include "screens/screens.h"

namespace web {

namespace {

// The name of form column 0 to 3 in the stream.
const char* field_name(int column) {
  // Indexed by column, so the order must follow the screens' column numbers.
  static const char* const names[screens::kColumns] = {"infinitive", "past", "participle",
                                                       "meaning"};
  // A column out of range gives an empty name rather than a read past the table.
  return column >= 0 && column < screens::kColumns ? names[column] : "";
}

}  // namespace

pc::Json EventJson::begin(const char* kind) {
  pc::Json json(buffer_, sizeof buffer_);
  json.open('{').name("kind").text(kind);
  return json;
}

void EventJson::texts(pc::Json& json, const char* name, const char* const* list, int text_count) {
  json.name(name).open('[');
  // With a count of 0 the array stays empty and `list` is not read; drill_finished() relies on
  // this.
  for (int i = 0; i < text_count; ++i) json.text(list[i]);
  json.close(']');
}

// Where an answer goes: the question and the form's column.
void EventJson::field(pc::Json& json, int question, int column) {
  json.name("question").number(question);
  json.name("column").number(column);
  json.name("field").text(field_name(column));
  json.name("heading").text(screens::heading(column));
  json.name("lang").text(column == screens::kMeaningColumn ? "es" : "en");
}

void EventJson::send(pc::Json& json) {
  json.close('}');
  // Asked only after the last write, so the closing brace counts too. The overflow text is a
  // literal and needs no room in buffer_.
  send_(json.full() ? R"({"kind":"overflow"})" : json.c_str());
}

void EventJson::menu_shown(const char* const* list, int text_count, const char* prompt) {
  pc::Json json = begin("menu");
  texts(json, "texts", list, text_count);
  json.name("prompt").text(prompt);
  send(json);
}

void EventJson::level_chosen(int level, const char* label) {
  pc::Json json = begin("level");
  json.name("level").number(level);
  json.name("label").text(label);
  send(json);
}

void EventJson::drill_started(int level) {
  pc::Json json = begin("started");
  json.name("level").number(level);
  send(json);
}

void EventJson::question_shown(int question, int column, const char* form) {
  pc::Json json = begin("question");
  field(json, question, column);
  json.name("questions").number(screens::kQuestions);
  json.name("form").text(form);
  send(json);
}

void EventJson::answer_awaited(int question, int column) {
  pc::Json json = begin("awaiting");
  field(json, question, column);
  send(json);
}

void EventJson::answer_marked(int question, int column, const char* typed, const char* stored,
                              bool right) {
  pc::Json json = begin("answer");
  field(json, question, column);
  json.name("typed").text(typed);
  json.name("stored").text(stored);
  json.name("right").boolean(right);
  send(json);
}

void EventJson::drill_finished(int errors, const char* const* list, int text_count) {
  pc::Json json = begin("finished");
  json.name("errors").number(errors);
  // The first text is the count line and the rest are hints: of 3 texts, list[0] goes here and the
  // other 2 into "hints". With none, "count" is empty and so is the array.
  json.name("count").text(text_count > 0 ? list[0] : "");
  texts(json, "hints", list + 1, text_count > 0 ? text_count - 1 : 0);
  send(json);
}

}  // namespace web
