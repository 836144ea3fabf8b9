// PC key codes as a decoder's test expects them, by the key's name: the
// tables then say which key a form is, and the numbers stand only in
// console/pc_keys.cpp and its own test. Header-only, so that the Windows
// build's tests, which have no test kit library, use it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "console/pc_keys.h"

namespace testkit {

using Codes = std::vector<uint8_t>;

// The modifier that picks an extended key's second code.
enum class Held { kNone, kShift, kCtrl, kAlt };

// An extended key: 0, then its second code with `held` down.
inline Codes ext(pc::NamedKey key, Held held = Held::kNone) {
  return {0, pc::extended_code(key, held == Held::kShift, held == Held::kCtrl, held == Held::kAlt)};
}

// Alt with a letter or digit: 0, then its scan code.
inline Codes alt(char key) {
  return {0, static_cast<uint8_t>(pc::alt_scan_code(static_cast<uint8_t>(key)))};
}

// Keys one after another.
inline Codes keys(std::initializer_list<Codes> keys) {
  Codes all;
  for (const Codes& k : keys) all.insert(all.end(), k.begin(), k.end());
  return all;
}

}  // namespace testkit
