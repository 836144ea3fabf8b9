#include "hosts/web/host.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <optional>

#include "console/console.h"
#include "hosts/web/keys.h"

// The page's side of the host (web_library.js).
extern "C" {
void verbos_show(const uint8_t* ch, const uint8_t* attr, int cols, int x, int y, int bells);
// The next queued key event, or -1 when the queue is empty.
int verbos_take_key();
// Suspends the program until a key event is queued, and returns it.
int verbos_wait_key();
// Suspends the program for good, after handing the status to the page.
void verbos_end(int status);
// One event of the screens, as JSON in UTF-8.
void verbos_event(const char* json);
}

// The only memory the program asks for while it runs is the runtime's, for
// the suspended stack while it waits for a key, one block at a time: a
// block of its own serves, where the C library's allocator would cost the
// page 2 KB. Its size is the stack's that the link sets, and room for the
// runtime's header (hosts/web/CMakeLists.txt). A second block at once would
// be a fault of the runtime, and stops the program rather than overwrite
// the first.
namespace {
alignas(16) unsigned char suspension[VERBOS_SUSPENDED_STACK + VERBOS_SUSPENSION_HEADER];
bool suspension_taken = false;
}  // namespace

extern "C" void* malloc(size_t size) {
  if (suspension_taken || size > sizeof suspension) __builtin_trap();
  suspension_taken = true;
  return suspension;
}

extern "C" void free(void* block) {
  if (block == suspension) suspension_taken = false;
}

namespace pc {

Key WebHost::wait_key(Screen& s) {
  verbos_show(&s.ch[0][0], &s.attr[0][0], s.cols, s.x, s.y, s.take_bells());
  for (;;) {
    // Keys already queued (a paste, keys typed while the program was busy)
    // are taken without suspending: a suspension costs a stack unwind.
    int event = verbos_take_key();
    if (event < 0) event = verbos_wait_key();
    if (const std::optional<Key> key = key_of(event)) return *key;
  }
}

void send_event(const char* json) {
  verbos_event(json);
}

void WebHost::quit(int status) {
  Screen& s = screen();
  verbos_show(&s.ch[0][0], &s.attr[0][0], s.cols, s.x, s.y, s.take_bells());
  verbos_end(status);
  __builtin_unreachable();
}

}  // namespace pc
