// PC keys as a decoder's test expects them, by the key's name: the tables
// then say which key a form is, and the numbers stand only in
// console/pc_keys.* and its own test. Header-only, so that the Windows
// build's tests, which have no test kit library, use it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "console/pc_keys.h"

namespace pc {

// A key as a failing test shows it: a typed key's code, or 0 and the
// extended key's second code, as the PC reads them.
inline void PrintTo(const Key& key, std::ostream* os) {
  if (key.extended) *os << "0 ";
  *os << static_cast<int>(key.code);
}

}  // namespace pc

namespace testkit {

// Whole keys as a decoder hands them over; a typed key is written as its
// code ({13, 'x'}).
using Keys = std::vector<pc::Key>;

// The modifier that picks an extended key's second code.
enum class Held { kNone, kShift, kCtrl, kAlt };

// An extended key with `held` down.
inline Keys ext(pc::NamedKey key, Held held = Held::kNone) {
  return {pc::modified_key(key, held == Held::kShift, held == Held::kCtrl, held == Held::kAlt)};
}

// Alt with a letter or digit: the extended key of its scan code.
inline Keys alt(char key) {
  return {
      pc::Key::extended_key(static_cast<uint8_t>(pc::alt_scan_code(static_cast<uint8_t>(key))))};
}

// Keys one after another.
inline Keys keys(std::initializer_list<Keys> keys) {
  Keys all;
  for (const Keys& k : keys) all.insert(all.end(), k.begin(), k.end());
  return all;
}

// Keys as a scripted host takes them: a typed key its code, an extended key
// 0 and then its second code ("\0K" is the Left arrow).
inline std::string script(const Keys& keys) {
  std::string codes;
  for (const pc::Key& key : keys) {
    if (key.extended) codes += static_cast<char>(pc::code::kExtended);
    codes += static_cast<char>(key.code);
  }
  return codes;
}

// An extended key with `held` down, as a scripted host takes it.
inline std::string script(pc::NamedKey key, Held held = Held::kNone) {
  return script(ext(key, held));
}

}  // namespace testkit
