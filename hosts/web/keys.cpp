#include "hosts/web/keys.h"

namespace pc {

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
      // Ctrl with a letter is that letter's control code, 1 to 26.
      if (payload >= 'A' && payload <= 'Z') return static_cast<uint8_t>(payload - 'A' + 1);
      if (payload >= ' ') return std::nullopt;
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

}  // namespace pc
