/*
 * Keeps the current observer, never null: a do-nothing default stands in for nullptr.
 */
#include "screens/events.h"

namespace screens {

namespace {

Observer nobody;
Observer* the_observer = &nobody;

}  // namespace

void set_observer(Observer* observer) {
  the_observer = observer ? observer : &nobody;
}

Observer& observer() {
  return *the_observer;
}

}  // namespace screens
