#include "console/web/host.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <optional>

#include "console/console.h"
#include "console/web/keys.h"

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
// page 2 KB. A second block at once would be a fault of the runtime, and
// stops the program rather than overwrite the first.
namespace {
alignas(16) unsigned char suspension[2 * 4096 + 64];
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

void report_event(const char* json) {
  verbos_event(json);
}

void WebHost::quit(int status) {
  Screen& s = screen();
  verbos_show(&s.ch[0][0], &s.attr[0][0], s.cols, s.x, s.y, s.take_bells());
  verbos_end(status);
  __builtin_unreachable();
}

}  // namespace pc

// The PC codes of a key event, for the page's tests: -1 for no key, a typed
// key's code, or kWebExtendedBase plus an extended key's second code.
extern "C" {
EMSCRIPTEN_KEEPALIVE int verbos_key_codes(int event) {
  const std::optional<pc::Key> key = pc::key_of(event);
  if (!key) return -1;
  return key->extended ? pc::kWebExtendedBase + key->code : key->code;
}
}
