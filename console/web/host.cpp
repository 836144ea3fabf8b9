#include "console/web/host.h"

#include <emscripten/emscripten.h>

#include "console/blink.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/palette.h"
#include "console/pc_keys.h"

// The page's side of the host (web_library.js).
extern "C" {
void verbos_show(const uint8_t* ch, const uint8_t* attr, int mode, int cols, int x, int y,
                 int bells);
// The next queued key event, or -1 when the queue is empty.
int verbos_take_key();
// Suspends the program until a key event is queued, and returns it.
int verbos_wait_key();
// Suspends the program for good, after handing the status to the page.
void verbos_end(int status);
}

namespace pc {

namespace {

// A key event as the page encodes it: the kind in bits 24 and up, the rest
// its payload. The PC codes themselves are worked out here, from the table
// every host shares, so the page holds none of them.
enum Kind { kText = 1, kNamed = 2, kControl = 3, kAlt = 4 };
constexpr int kShift = 0x100, kCtrl = 0x200, kAltHeld = 0x400;

// The PC codes of a key event: -1 for none (a character the code page
// lacks), a byte, or 256 plus the second code of a key that comes as 0 first.
int key_codes(int event) {
  const int payload = event & 0xFFFFFF;
  switch (event >> 24) {
    case kText: return typed_byte(static_cast<char32_t>(payload));
    case kNamed: {
      const int key = payload & 0xFF;
      if (key > static_cast<int>(NamedKey::kShiftTab)) return -1;
      return 256 + extended_code(static_cast<NamedKey>(key), payload & kShift, payload & kCtrl,
                                 payload & kAltHeld);
    }
    case kControl: return payload < 32 ? payload : -1;
    case kAlt: {
      const int scan = payload < 128 ? alt_scan_code(static_cast<uint8_t>(payload)) : -1;
      return scan < 0 ? -1 : 256 + scan;
    }
    default: return -1;
  }
}

}  // namespace

uint8_t WebHost::wait_key(Screen& s) {
  if (second_code_ >= 0) {
    const int code = second_code_;
    second_code_ = -1;
    return static_cast<uint8_t>(code);
  }
  verbos_show(&s.ch[0][0], &s.attr[0][0], s.mode, s.cols, s.x, s.y, s.take_bells());
  for (;;) {
    // Keys already queued (a paste, keys typed while the program was busy)
    // are taken without suspending: a suspension costs a stack unwind.
    int event = verbos_take_key();
    if (event < 0) event = verbos_wait_key();
    const int codes = key_codes(event);
    if (codes < 0) continue;
    if (codes < 256) return static_cast<uint8_t>(codes);
    second_code_ = codes - 256;
    return 0;
  }
}

void WebHost::quit(int status) {
  Screen& s = screen();
  verbos_show(&s.ch[0][0], &s.attr[0][0], s.mode, s.cols, s.x, s.y, s.take_bells());
  verbos_end(status);
  __builtin_unreachable();
}

}  // namespace pc

// What the page reads from the shared tables, so that none is written twice.
extern "C" {
EMSCRIPTEN_KEEPALIVE int verbos_key_codes(int event) {
  return pc::key_codes(event);
}
EMSCRIPTEN_KEEPALIVE uint32_t verbos_palette(int colour) {
  return pc::kPalette[colour & 15];
}
EMSCRIPTEN_KEEPALIVE uint32_t verbos_unicode_of(int byte) {
  return pc::cp437_to_unicode(static_cast<uint8_t>(byte));
}
EMSCRIPTEN_KEEPALIVE int verbos_blink_phase_ms() {
  return pc::kBlinkPhaseMs;
}
EMSCRIPTEN_KEEPALIVE int verbos_cursor_phase_ms() {
  return pc::kCursorPhaseMs;
}
EMSCRIPTEN_KEEPALIVE int verbos_named_keys() {
  return static_cast<int>(pc::NamedKey::kShiftTab) + 1;
}
}
