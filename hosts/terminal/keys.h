// Decoding what a terminal sends into PC keys, in two halves as terminal
// libraries do it: the tokenizer (tokens.h) reads the bytes as tokens, and
// the key map here says which PC key each token is.
//
// The decoder is pure: it sees bytes and the time they arrived, never a file
// descriptor, so the host adapter and the tests drive it the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "console/pc_keys.h"
#include "hosts/terminal/tokens.h"

namespace pc {

// The key map: appends the PC keys that `token` stands for, none for a
// sequence that is no key (a report, a paste's brackets, a key the PC
// lacks), and two for an Escape before a character that Alt has no code
// with: the Escape key, then the character.
void token_keys(const KeyToken& token, std::vector<Key>& keys);

class KeyDecoder {
 public:
  static constexpr int64_t kEscapeTimeoutMs = KeyTokenizer::kEscapeTimeoutMs;

  // Takes bytes that arrived at `now_ms` and appends to `keys` every key
  // they complete.
  void feed(const void* bytes, size_t n, int64_t now_ms, std::vector<Key>& keys);

  // Settles what is held once its time-out has passed at `now_ms`: a lone
  // Escape becomes the Escape key, an Escape and a letter Alt+letter, a
  // cut-off sequence nothing. Does nothing before the time-out.
  void tick(int64_t now_ms, std::vector<Key>& keys);

  // When tick() will settle the bytes held, or -1 when nothing is held.
  int64_t deadline() const { return tokenizer_.deadline(); }

 private:
  void map_tokens(std::vector<Key>& keys);

  KeyTokenizer tokenizer_;
  std::vector<KeyToken> tokens_;  // read, and not yet mapped to keys
};

}  // namespace pc
