#include "console/web/host.h"

#include <emscripten/emscripten.h>

#include <iterator>
#include <optional>
#include <string>

#include "console/blink.h"
#include "console/cells.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/palette.h"
#include "console/pc_keys.h"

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

// The browser's name of each key of NamedKey, in that enum's order: the
// page finds a kNamed event's payload here.
constexpr const char* kBrowserNames[] = {
    "F1",   "F2",  "F3",     "F4",       "F5",      "F6",        "F7",        "F8",
    "F9",   "F10", "F11",    "F12",      "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
    "Home", "End", "PageUp", "PageDown", "Insert",  "Delete",    "ShiftTab",
};
static_assert(std::size(kBrowserNames) == static_cast<size_t>(NamedKey::kShiftTab) + 1);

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

namespace {

// Everything the page must know of the program, as one JSON object that
// the build writes into the page (make_facts.js): the page's scripts hold
// none of these numbers themselves.
class Facts {
 public:
  std::string json() {
    out_ = "{";
    number("rows", Screen::kRows);
    number("cols", Screen::kMaxCols);
    number("menuCols", menu_cols());
    number("normal", Screen::kNormal);
    number("blinkBit", 0x80);
    number("blinkPhaseMs", static_cast<int>(kBlinkPhaseMs));
    number("cursorPhaseMs", static_cast<int>(kCursorPhaseMs));
    list("palette", 16, [](int i) { return static_cast<long>(kPalette[i]); });
    list("unicode", 256,
         [](int b) { return static_cast<long>(cp437_to_unicode(static_cast<uint8_t>(b))); });
    list("blanks", 256, [](int b) { return is_blank(static_cast<uint8_t>(b)) ? 1L : 0L; });
    keys();
    out_ += "}";
    return out_;
  }

 private:
  static int menu_cols() {
    Screen s;
    s.set_mode(1);
    return s.cols;
  }

  void name(const char* key) {
    if (out_.size() > 1) out_ += ',';
    out_ += '"';
    out_ += key;
    out_ += "\":";
  }
  void number(const char* key, long value) {
    name(key);
    out_ += std::to_string(value);
  }
  template <typename F>
  void list(const char* key, int count, F value) {
    name(key);
    out_ += '[';
    for (int i = 0; i < count; ++i) {
      if (i > 0) out_ += ',';
      out_ += std::to_string(value(i));
    }
    out_ += ']';
  }
  // The page's key events: kinds, modifier bits, named keys, and the PC
  // codes of the keys it sends as control codes.
  void keys() {
    name("keys");
    out_ += '{';
    std::string inner;
    auto add = [&](const char* key, long value) {
      if (!inner.empty()) inner += ',';
      inner += '"';
      inner += key;
      inner += "\":" + std::to_string(value);
    };
    add("text", web_kind(WebKey::kText));
    add("named", web_kind(WebKey::kNamed));
    add("control", web_kind(WebKey::kControl));
    add("alt", web_kind(WebKey::kAlt));
    add("shift", kWebShift);
    add("ctrl", kWebCtrl);
    add("altHeld", kWebAltHeld);
    add("extendedBase", kWebExtendedBase);
    add("enter", code::kEnter);
    add("backspace", code::kBackspace);
    add("tab", code::kTab);
    add("escape", code::kEscape);
    out_ += inner + ",\"names\":[";
    for (size_t i = 0; i < std::size(kBrowserNames); ++i) {
      if (i > 0) out_ += ',';
      out_ += '"';
      out_ += kBrowserNames[i];
      out_ += '"';
    }
    out_ += "]}";
  }

  std::string out_;
};

}  // namespace

}  // namespace pc

// What the page reads of the program: the PC codes of its key events (for
// the tests), and the facts the build writes into the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE int verbos_key_codes(int event) {
  const std::optional<pc::Key> key = pc::key_of(event);
  if (!key) return -1;
  return key->extended ? pc::kWebExtendedBase + key->code : key->code;
}
EMSCRIPTEN_KEEPALIVE const char* verbos_facts() {
  static const std::string facts = pc::Facts().json();
  return facts.c_str();
}
}
