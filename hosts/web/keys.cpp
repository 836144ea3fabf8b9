/*
 * Splits a page event into kind and payload and decodes the payload by kind; an empty result makes
 * the browser host's wait loop take another event.
 */
#include "hosts/web/keys.h"

namespace pc {

std::optional<Key> key_of(int event) {
  const int payload = event & kWebPayload;
  switch (static_cast<WebKey>(event >> kWebKindShift)) {
    case WebKey::kText: return typed_key(static_cast<char32_t>(payload));
    case WebKey::kNamed: {
      // Event 0x2000102 has payload 0x102: key 2, F3, with Shift held.
      const int key = payload & kWebNamedKey;
      if (key > static_cast<int>(NamedKey::kShiftTab)) return std::nullopt;
      return modified_key(static_cast<NamedKey>(key), payload & kWebShift, payload & kWebCtrl,
                          payload & kWebAltHeld);
    }
    case WebKey::kControl:
      // Ctrl with a letter is that letter's control code, 1 to 26.
      if (payload >= 'A' && payload <= 'Z') return static_cast<uint8_t>(payload - 'A' + 1);
      // Ctrl with a digit or punctuation gives no key; Enter, 13, passes on.
      if (payload >= ' ') return std::nullopt;
      return typed_key(static_cast<char32_t>(payload));
    case WebKey::kAlt: return alt_key(static_cast<char32_t>(payload));
  }
  // Reached by kinds outside the enum, such as a negative event's.
  return std::nullopt;
}

}  // namespace pc
