/*
 * Turns what the screens tell their observer into one JSON object per event and hands it, as UTF-8
 * text, to send_. An event method calls begin, adds its members in order and ends with send; all
 * build in the one string json_, so a report must be finished before the next begins. level_ is
 * set when a level is chosen and repeated in the later drill reports.
 */
#include "screens/report.h"

#include "console/cp437.h"

namespace screens {

namespace {

// A code page 437 text as a JSON string's contents, in UTF-8. The code
// page shows its control bytes as glyphs, so only the quote and the
// backslash need escaping.
void append_string(std::string& out, const char* cp437) {
  out += '"';
  for (const char* p = cp437; *p; ++p) {
    // Where char is signed, a byte such as 0xA2 would be negative without this cast.
    const auto byte = static_cast<uint8_t>(*p);
    if (byte == '"' || byte == '\\') out += '\\';
    pc::append_cp437_utf8(out, byte);
  }
  out += '"';
}

}  // namespace

const char* field_name(int column) {
  static const char* const names[kColumns] = {"infinitive", "past", "participle", "meaning"};
  return column >= 0 && column < kColumns ? names[column] : "";
}

// Drops what json_ held and leaves the object open after its first member, so that each later
// member can start with a comma. kind is not escaped.
void Report::begin(const char* kind) {
  json_ = "{\"kind\":\"";
  json_ += kind;
  json_ += '"';
}

void Report::text(const char* name, const char* cp437) {
  json_ += ",\"";
  json_ += name;
  json_ += "\":";
  append_string(json_, cp437);
}

void Report::number(const char* name, int value) {
  json_ += ",\"";
  json_ += name;
  json_ += "\":";
  json_ += std::to_string(value);
}

void Report::texts(const char* name, const char* const* list, int count) {
  json_ += ",\"";
  json_ += name;
  json_ += "\":[";
  // A count of 0 leaves an empty array and list unread.
  for (int i = 0; i < count; ++i) {
    if (i > 0) json_ += ',';
    append_string(json_, list[i]);
  }
  json_ += ']';
}

// Where an answer goes: the level, the question and the form's column.
void Report::field(int question, int column) {
  number("level", level_);
  number("question", question);
  number("column", column);
  text("field", field_name(column));
  text("heading", heading(column));
}

void Report::send() {
  json_ += '}';
  // The pointer holds only until json_ next changes.
  send_(json_.c_str());
}

void Report::menu_shown(const char* const* list, int count, const char* prompt) {
  begin("menu");
  texts("texts", list, count);
  text("prompt", prompt);
  send();
}

void Report::level_chosen(int level, const char* label) {
  level_ = level;
  begin("level");
  number("level", level);
  text("label", label);
  send();
}

void Report::question_shown(int question, int column, const char* form) {
  begin("question");
  field(question, column);
  number("questions", kQuestions);
  text("form", form);
  send();
}

void Report::answer_awaited(int question, int column) {
  begin("awaiting");
  field(question, column);
  send();
}

void Report::answer_marked(int question, int column, const char* typed, const char* stored,
                           bool right) {
  begin("answer");
  field(question, column);
  text("typed", typed);
  text("stored", stored);
  json_ += right ? ",\"right\":true" : ",\"right\":false";
  send();
}

void Report::drill_finished(int errors, const char* const* list, int count) {
  begin("finished");
  number("level", level_);
  number("errors", errors);
  // Of the drill's four texts the first becomes count and the other three hints.
  text("count", count > 0 ? list[0] : "");
  texts("hints", list + 1, count > 0 ? count - 1 : 0);
  send();
}

void Report::program_ended() {
  begin("end");
  send();
}

}  // namespace screens
