// Decoding what a terminal sends into PC key codes.
//
// The decoder is pure: it sees bytes and the time they arrived, never a file
// descriptor, so the host adapter and the tests drive it the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class KeyDecoder {
 public:
  // A lone Escape is the Escape key only once this long has passed with no
  // further byte; before that it may still be the start of a sequence.
  static constexpr int64_t kEscapeTimeoutMs = 50;

  // Takes bytes that arrived at `now_ms` and appends to `codes` the PC key
  // codes of every key they complete (an extended key as 0, second code).
  void feed(const void* bytes, size_t n, int64_t now_ms, std::vector<uint8_t>& codes);

  // Settles what is held once its time-out has passed at `now_ms`: a lone
  // Escape becomes 27, an Escape and a letter Alt+letter, a cut-off sequence
  // nothing. Does nothing before the time-out.
  void tick(int64_t now_ms, std::vector<uint8_t>& codes);

  // When tick() will settle the bytes held, or -1 when nothing is held.
  int64_t deadline() const;

 private:
  std::string held_;
  int64_t last_ms_ = 0;
};

}  // namespace pc
