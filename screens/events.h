// What the screens tell an observer as it happens, in the program's own
// terms: the menu shown, a level chosen, a drill begun, each question, each
// answer awaited and marked, a drill finished. (The program's end is the
// host's to tell: it ends the program.) A page that speaks for a
// screen reader, or reports to a learning platform, listens here instead of
// reading the screen. Texts are the screens' own code page 437 bytes.
//
// Nobody listens unless the program's entry sets an observer: the terminal
// and Windows programs keep the default, which does nothing.
#pragma once

#include <cstdint>

namespace screens {

class Observer {
 public:
  virtual ~Observer() = default;

  // The menu's texts in reading order, without their padding, then its prompt.
  virtual void menu_shown(const char* const* /*texts*/, int /*text_count*/,
                          const char* /*prompt*/) {}
  // Level 1 to 4 loaded, with the label the drill shows.
  virtual void level_chosen(int /*level*/, const char* /*label*/) {}
  // A drill on level 1 to 4 begins: every question and answer until
  // drill_finished belongs to it.
  virtual void drill_started(int /*level*/) {}
  // Question 1 to kQuestions (screens.h): the form shown, in its column.
  virtual void question_shown(int /*question*/, int /*column*/, const char* /*form*/) {}
  // The field of `column` waits for its answer.
  virtual void answer_awaited(int /*question*/, int /*column*/) {}
  // The answer typed in `column`, the stored form it was compared with, and
  // whether they matched.
  virtual void answer_marked(int /*question*/, int /*column*/, const char* /*typed*/,
                             const char* /*stored*/, bool /*right*/) {}
  // The drill is over: its error count, then the texts of its last screen
  // in reading order (the count as shown, then the key hints).
  virtual void drill_finished(int /*errors*/, const char* const* /*texts*/, int /*text_count*/) {}
};

// The observer the screens tell; nullptr: nobody again.
void set_observer(Observer* observer);
Observer& observer();

}  // namespace screens
