/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, and the UTF-8
 * made from it. Known pairs pin single characters, and loops over the byte range look for repeated
 * or unprintable results.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, ShowsTheTextsBytesAsTheirCharacters) {
  struct Case {
    uint8_t byte;
    char32_t ch;
  } cases[] = {
      {0x82, U'é'}, {0xA2, U'ó'}, {0xA3, U'ú'}, {0xA4, U'ñ'}, {0xA6, U'ª'}, {0xA7, U'º'},
      {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'}, {0xBC, U'╝'},
      {0x01, U'☺'}, {0x1B, U'←'}, {0x7F, U'⌂'}, {0x00, U' '}, {0xFF, U' '}, {'A', U'A'},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::cp437_to_unicode(c.byte), c.ch) << int(c.byte);
}

TEST(Cp437, EveryByteBut0And255HasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  // 0 and 255 both show as a blank, so neither can have a character of its own.
  for (int b = 1; b < 255; ++b) {
    char32_t ch = pc::cp437_to_unicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(ch).second) << "byte " << b << " repeats a character";
    EXPECT_EQ(pc::cp437_from_unicode(ch), b);
  }
  EXPECT_EQ(pc::cp437_from_unicode(U'€'), -1);
  EXPECT_EQ(pc::cp437_from_unicode(U'ő'), -1);
}

TEST(Cp437, Utf8OfEveryByteIsValid) {
  for (int b = 0; b < 256; ++b) {
    std::string s;
    pc::append_cp437_utf8(s, static_cast<uint8_t>(b));
    ASSERT_FALSE(s.empty());
    // A raw control byte here would make a terminal act instead of showing a glyph.
    for (unsigned char c : s) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << b;
  }
  std::string s;
  pc::append_cp437_utf8(s, 0xA4);
  EXPECT_EQ(s, "\u00f1");
}

}  // namespace
