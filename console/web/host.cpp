#include "console/web/host.h"

#include <emscripten/emscripten.h>

#include <optional>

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

// A key event as the page encodes it (keys.js): its kind in bits 24 and up,
// the rest its payload. The PC codes themselves are worked out here, from
// the table every host shares, so the page holds none of them.
enum class WebKey {
  kText = 1,     // a Unicode code point, typed
  kNamed = 2,    // a NamedKey, with the modifier bits below
  kControl = 3,  // a control code: Enter, Backspace, Tab, Escape, Ctrl+letter
  kAlt = 4,      // Alt with the (upper-case) letter or digit of that key's place
};
constexpr int kWebKindShift = 24;
constexpr int kWebPayload = 0xFFFFFF;
// A kind as it stands in an event, with no payload.
constexpr int web_kind(WebKey kind) {
  return static_cast<int>(kind) << kWebKindShift;
}
// The modifiers held with a kNamed key, above its NamedKey.
constexpr int kWebNamedKey = 0xFF;
constexpr int kWebShift = 0x100, kWebCtrl = 0x200, kWebAltHeld = 0x400;

// The PC key of a key event, if it has one (a character the code page lacks
// has none).
std::optional<Key> key_of(int event) {
  const int payload = event & kWebPayload;
  switch (static_cast<WebKey>(event >> kWebKindShift)) {
    case WebKey::kText: {
      const int b = typed_byte(static_cast<char32_t>(payload));
      if (b < 0) return std::nullopt;
      // A typed NUL is Ctrl+@ to the PC, as on a terminal.
      if (b == code::kExtended) return Key::extended_key(code::kCtrlAt);
      return static_cast<uint8_t>(b);
    }
    case WebKey::kNamed: {
      const int key = payload & kWebNamedKey;
      if (key > static_cast<int>(NamedKey::kShiftTab)) return std::nullopt;
      return extended_key(static_cast<NamedKey>(key), payload & kWebShift, payload & kWebCtrl,
                          payload & kWebAltHeld);
    }
    case WebKey::kControl:
      if (payload >= 32) return std::nullopt;
      if (payload == code::kExtended) return Key::extended_key(code::kCtrlAt);
      return static_cast<uint8_t>(payload);
    case WebKey::kAlt: {
      const int scan = payload < 128 ? alt_scan_code(static_cast<uint8_t>(payload)) : -1;
      if (scan < 0) return std::nullopt;
      return Key::extended_key(static_cast<uint8_t>(scan));
    }
  }
  return std::nullopt;
}

// What the page is told a key event is: -1 for no key, a typed key's code,
// or kWebExtendedBase plus an extended key's second code.
constexpr int kWebExtendedBase = 256;

}  // namespace

Key WebHost::wait_key(Screen& s) {
  verbos_show(&s.ch[0][0], &s.attr[0][0], s.mode, s.cols, s.x, s.y, s.take_bells());
  for (;;) {
    // Keys already queued (a paste, keys typed while the program was busy)
    // are taken without suspending: a suspension costs a stack unwind.
    int event = verbos_take_key();
    if (event < 0) event = verbos_wait_key();
    if (const std::optional<Key> key = key_of(event)) return *key;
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
  const std::optional<pc::Key> key = pc::key_of(event);
  if (!key) return -1;
  return key->extended ? pc::kWebExtendedBase + key->code : key->code;
}
// The PC codes the page names (as verbos_key_codes gives them, and as a
// kControl event carries them), and where its extended keys start.
EMSCRIPTEN_KEEPALIVE int verbos_code_enter() {
  return pc::code::kEnter;
}
EMSCRIPTEN_KEEPALIVE int verbos_code_backspace() {
  return pc::code::kBackspace;
}
EMSCRIPTEN_KEEPALIVE int verbos_code_tab() {
  return pc::code::kTab;
}
EMSCRIPTEN_KEEPALIVE int verbos_code_escape() {
  return pc::code::kEscape;
}
EMSCRIPTEN_KEEPALIVE int verbos_extended_base() {
  return pc::kWebExtendedBase;
}
// The page's encoding of key events: each kind as it stands in an event,
// and the modifier bits of a named key.
EMSCRIPTEN_KEEPALIVE int verbos_web_text() {
  return pc::web_kind(pc::WebKey::kText);
}
EMSCRIPTEN_KEEPALIVE int verbos_web_named() {
  return pc::web_kind(pc::WebKey::kNamed);
}
EMSCRIPTEN_KEEPALIVE int verbos_web_control() {
  return pc::web_kind(pc::WebKey::kControl);
}
EMSCRIPTEN_KEEPALIVE int verbos_web_alt() {
  return pc::web_kind(pc::WebKey::kAlt);
}
EMSCRIPTEN_KEEPALIVE int verbos_web_shift() {
  return pc::kWebShift;
}
EMSCRIPTEN_KEEPALIVE int verbos_web_ctrl() {
  return pc::kWebCtrl;
}
EMSCRIPTEN_KEEPALIVE int verbos_web_alt_held() {
  return pc::kWebAltHeld;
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
