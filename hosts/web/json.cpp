#include "hosts/web/json.h"

#include <cstdint>

#include "console/console.h"
#include "console/cp437.h"

namespace pc {

Json::Json(char* buffer, size_t size) : buffer_(buffer), size_(size) {
  if (size_ > 0) buffer_[0] = 0;
}

void Json::put(char c) {
  if (length_ + 1 >= size_) {
    full_ = true;
    return;
  }
  buffer_[length_++] = c;
  buffer_[length_] = 0;
}

void Json::put(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) put(s[i]);
}

void Json::separate() {
  if (length_ == 0) return;
  const char last = buffer_[length_ - 1];
  if (last != '{' && last != '[' && last != ':') put(',');
}

Json& Json::open(char bracket) {
  separate();
  put(bracket);
  return *this;
}

Json& Json::close(char bracket) {
  put(bracket);
  return *this;
}

Json& Json::name(const char* key) {
  separate();
  put('"');
  for (const char* p = key; *p; ++p) put(*p);
  put('"');
  put(':');
  return *this;
}

Json& Json::number(long value) {
  separate();
  // The console's own decimal writer, as "Fallos = %d" shows the count.
  char digits[24];
  format(digits, sizeof digits, "%d", value);
  for (const char* p = digits; *p; ++p) put(*p);
  return *this;
}

Json& Json::boolean(bool value) {
  separate();
  if (value)
    put("true", 4);
  else
    put("false", 5);
  return *this;
}

// The code page shows its control bytes as glyphs, so only the quote and
// the backslash need escaping.
Json& Json::text(const char* cp437) {
  separate();
  put('"');
  for (const char* p = cp437; *p; ++p) {
    const auto byte = static_cast<uint8_t>(*p);
    if (byte == '"' || byte == '\\') put('\\');
    char utf8[3];
    put(utf8, static_cast<size_t>(cp437_utf8_of(byte, utf8)));
  }
  put('"');
  return *this;
}

}  // namespace pc
