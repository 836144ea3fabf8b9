// The JSON writer the web program tells the page through: texts in UTF-8
// with what JSON must escape, and a fixed buffer that says when it is full.
#include "hosts/web/json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string written(const char* cp437) {
  char buffer[64];
  pc::Json json(buffer, sizeof buffer);
  json.text(cp437);
  EXPECT_FALSE(json.full());
  return json.c_str();
}

TEST(Json, TextsAreUtf8WithQuoteAndBackslashEscaped) {
  struct Case {
    const char* cp437;
    const char* json;
  } cases[] = {
      {"", R"("")"},
      {"rang", R"("rang")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"so\xA4"
       "ar",
       R"("soñar")"},
      {"\xC9\xCD\xBB", R"("╔═╗")"},
      // The code page's control bytes are its glyphs, never raw control
      // characters, which JSON refuses.
      {"\x01\x0A\x0D\x1B\x7F", R"("☺◙♪←⌂")"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.cp437), c.json) << c.cp437;
}

TEST(Json, ObjectsAndArraysGetTheirCommas) {
  char buffer[128];
  pc::Json json(buffer, sizeof buffer);
  json.open('{').name("n").number(-42).name("b").boolean(false).name("a").open('[');
  json.text("x").number(0).close(']').close('}');
  EXPECT_STREQ(json.c_str(), R"({"n":-42,"b":false,"a":["x",0]})");
}

TEST(Json, AFullBufferIsSaidAndStaysTerminatedWithinItsSize) {
  for (size_t size : {1, 2, 5, 9}) {
    SCOPED_TRACE(size);
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    pc::Json json(buffer, size);
    json.open('{').name("kind").text("\xC9\xC9\xC9");
    EXPECT_TRUE(json.full());
    EXPECT_LT(strlen(json.c_str()), size);
    EXPECT_EQ(buffer[size], '#') << "written past the buffer";
  }
  char exact[9];
  pc::Json json(exact, sizeof exact);
  json.text("abcdef");  // 8 bytes and the NUL
  EXPECT_FALSE(json.full());
  EXPECT_STREQ(json.c_str(), R"("abcdef")");
}

}  // namespace
