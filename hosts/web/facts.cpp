// What the page must know of the program, as one JSON object: a program of
// its own, run once at build time by make_facts.js, which writes the object
// into the page. The page's scripts hold none of these numbers, and the
// page's module carries none of this code.
#include <emscripten/emscripten.h>

#include "console/attribute.h"
#include "console/blink.h"
#include "console/cells.h"
#include "console/cp437.h"
#include "console/palette.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "hosts/web/json.h"
#include "hosts/web/keys.h"
#include "screens/screens.h"

namespace pc {
namespace {

void write_screen(Json& j) {
  Screen menu;
  menu.set_mode(1);
  j.name("rows").number(Screen::kRows);
  j.name("levels").number(screens::kLevels);
  j.name("cols").number(Screen::kMaxCols);
  j.name("menuCols").number(menu.cols);
  j.name("normal").number(Screen::kNormal);
  j.name("attribute").open('{');
  j.name("foreground").number(attribute::kForeground);
  j.name("backgroundShift").number(attribute::kBackgroundShift);
  j.name("background").number(attribute::kBackground);
  j.name("blink").number(attribute::kBlink);
  j.close('}');
  // In frames of the display, not rounded milliseconds: every blink phase
  // is then two of the cursor's exactly, and a frame that draws one draws both.
  j.name("framesPerSecond").number(kFramesPerSecond);
  j.name("blinkFrames").number(kBlinkFrames);
  j.name("cursorFrames").number(kCursorFrames);
  j.name("palette").open('[');
  for (uint32_t rgb : kPalette) j.number(rgb);
  j.close(']').name("unicode").open('[');
  for (int b = 0; b < 256; ++b) j.number(cp437_to_unicode(static_cast<uint8_t>(b)));
  j.close(']').name("blanks").open('[');
  for (int b = 0; b < 256; ++b)
    if (is_blank(static_cast<uint8_t>(b))) j.number(b);
  j.close(']');
}

// The page's key events: kinds, modifier bits, named keys, and the PC
// codes of the keys it sends as control codes.
void write_keys(Json& j) {
  j.name("keys").open('{');
  j.name("text").number(web_kind(WebKey::kText));
  j.name("named").number(web_kind(WebKey::kNamed));
  j.name("control").number(web_kind(WebKey::kControl));
  j.name("alt").number(web_kind(WebKey::kAlt));
  j.name("shift").number(kWebShift);
  j.name("ctrl").number(kWebCtrl);
  j.name("altHeld").number(kWebAltHeld);
  j.name("extendedBase").number(kWebExtendedBase);
  j.name("enter").number(code::kEnter);
  j.name("backspace").number(code::kBackspace);
  j.name("tab").number(code::kTab);
  j.name("escape").number(code::kEscape);
  j.name("names").open('[');
  for (const char* name : kBrowserNames) j.text(name);
  j.close(']').close('}');
}

}  // namespace
}  // namespace pc

extern "C" EMSCRIPTEN_KEEPALIVE const char* verbos_facts() {
  static char facts[4096];
  pc::Json j(facts, sizeof facts);
  j.open('{');
  pc::write_screen(j);
  pc::write_keys(j);
  j.close('}');
  return j.full() ? "" : facts;
}

// The PC codes of a key event, for the page's tests (the page itself
// carries no such function): -1 for no key, a typed key's code, or
// kWebExtendedBase plus an extended key's second code.
extern "C" EMSCRIPTEN_KEEPALIVE int verbos_key_codes(int event) {
  const std::optional<pc::Key> key = pc::key_of(event);
  if (!key) return -1;
  return key->extended ? pc::kWebExtendedBase + key->code : key->code;
}

int main() {}
