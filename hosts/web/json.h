// JSON written into a fixed buffer, for what the web program tells the page
// (its facts, the screens' events). No heap and no printf: every byte of
// the program goes down with the page, and both would bring the C library's
// allocator and formatter along.
#pragma once

#include <cstddef>

namespace pc {

class Json {
 public:
  // Writes into `buffer`, always NUL-terminated; what does not fit is left
  // out and full() says so.
  Json(char* buffer, size_t size);

  Json& open(char bracket);   // '{' or '['
  Json& close(char bracket);  // '}' or ']'
  Json& name(const char* key);
  Json& number(long value);
  Json& boolean(bool value);
  // A code page 437 text, as a string in UTF-8.
  Json& text(const char* cp437);

  const char* c_str() const { return buffer_; }
  bool full() const { return full_; }

 private:
  void put(char c);
  void put(const char* s, size_t n);
  void separate();  // the comma before a value or name that follows another

  char* buffer_;
  size_t size_;
  size_t length_ = 0;
  bool full_ = false;
};

}  // namespace pc
