#include "console/terminal/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

using namespace std::string_literals;
using Codes = std::vector<uint8_t>;

// What the terminal sends and what the program must read. `waits` marks
// input whose end is only settled by the Escape time-out.
struct Case {
  std::string bytes;
  Codes codes;
  bool waits = false;
};

// Forms that do not follow from the per-key pattern below, and everything
// that is not a key.
const Case kNamedKeys[] = {
    // Keys the PC reads differently from the byte.
    {"\x7f", {8}},
    {"\x00"s, {0, 3}},

    // Escape, alone or followed by something that is not Alt+key.
    {"\x1b", {27}, true},
    {"\x1b\x1b", {27, 27}, true},
    {"\x1b\x1b\x1b", {27, 27, 27}, true},
    {"\x1b,", {27, ','}},
    {"\x1b ", {27, ' '}},
    {"\x1b\r", {27, 13}},
    {"\x1b\x7f", {27, 8}},
    {"\x1b\x00"s, {27, 0, 3}},
    {"\x1b\xc3\xb1", {27, 0xA4}},
    {"\x1b\x1b,", {27, 27, ','}},
    {"\x1b\x1bx", {27, 0, 45}},
    {"\x1bO", {0, 24}, true},
    {"\x1b\x1bO", {27, 0, 24}, true},
    {"\x1bO ", {0, 24, ' '}},
    {"\x1bO\x03", {0, 24, 3}},
    {"\x1bO\x1b[A", {0, 24, 0, 72}},
    {"\x1b[", {}, true},
    {"\x1b\x1b[", {}, true},
    {"\x1bO5", {}, true},
    {"\x1b[1;5", {}, true},
    {"\x1b[[", {}, true},
    {"\x1b[M!", {}, true},
    {"\x1b]0;ti", {}, true},

    // A byte that cannot be inside a sequence cuts it and is a key.
    {"\x1b[1;5\x03", {3}},
    {"\x1b[1;5\x7f", {8}},
    {"\x1b[1;5\xc3\xb1", {0xA4}},
    {"\x1b[1;5\x1b[A", {0, 72}},
    {"\x1bO5\rx", {13, 'x'}},
    {"\x1b[[\x1b[B", {0, 80}},

    // Other forms of the extended keys.
    {"\x1b[7~", {0, 71}},
    {"\x1b[8~", {0, 79}},
    {"\x1b[7;5~", {0, 119}},
    {"\x1b[8;3~", {0, 159}},
    {"\x1b[;5A", {0, 141}},
    {"\x1b[[A", {0, 59}},
    {"\x1b[[B", {0, 60}},
    {"\x1b[[C", {0, 61}},
    {"\x1b[[D", {0, 62}},
    {"\x1b[[E", {0, 63}},
    {"\x1b\x1b[[A", {0, 104}},
    {"\x1b[Z", {0, 15}},
    {"\x1b[a", {0, 72}},
    {"\x1b[b", {0, 80}},
    {"\x1b[c", {0, 77}},
    {"\x1b[d", {0, 75}},
    {"\x1b\x1b[a", {0, 152}},
    {"\x1bOa", {0, 141}},
    {"\x1bOb", {0, 145}},
    {"\x1bOc", {0, 116}},
    {"\x1bOd", {0, 115}},
    {"\x1b[1;129A", {0, 72}},  // kitty's Num Lock bit changes nothing

    // The keypad in application mode gives plain characters.
    {"\x1bOp", {'0'}},
    {"\x1bOq", {'1'}},
    {"\x1bOr", {'2'}},
    {"\x1bOs", {'3'}},
    {"\x1bOt", {'4'}},
    {"\x1bOu", {'5'}},
    {"\x1bOv", {'6'}},
    {"\x1bOw", {'7'}},
    {"\x1bOx", {'8'}},
    {"\x1bOy", {'9'}},
    {"\x1bOM", {13}},
    {"\x1bOk", {'+'}},
    {"\x1bOm", {'-'}},
    {"\x1bOj", {'*'}},
    {"\x1bOo", {'/'}},
    {"\x1bOn", {'.'}},
    {"\x1bOl", {','}},
    {"\x1bOX", {'='}},
    {"\x1bO5k", {'+'}},

    // Sequences that are no key vanish whole; the next key survives.
    {"\x1b[1;5Xx", {'x'}},
    {"\x1b[99~x", {'x'}},
    {"\x1b[16~x", {'x'}},
    {"\x1b[0~x", {'x'}},
    {"\x1b[~x", {'x'}},
    {"\x1b[5Ax", {'x'}},
    {"\x1b[1;2;3Ax", {'x'}},
    {"\x1b[1:5Ax", {'x'}},
    {"\x1b[1;99999Ax", {'x'}},
    {"\x1b[2;5^x", {'x'}},
    {"\x1bOzx", {'x'}},
    {"\x1b[?1;2cx", {'x'}},
    {"\x1b[>0;276;0cx", {'x'}},
    {"\x1b[=1ux", {'x'}},
    {"\x1b[97;5ux", {'x'}},
    {"\x1b[12;40Rx", {'x'}},
    {"\x1b[2;1$yx", {'x'}},
    {"\x1b[?2004;1$yx", {'x'}},
    {"\x1b[2 qx", {'x'}},
    {"\x1b[Ix", {'x'}},
    {"\x1b[Ox", {'x'}},
    {"\x1b[<0;10;5Mx", {'x'}},
    {"\x1b[<0;10;5mx", {'x'}},
    {"\x1b[<64;200;50Mx", {'x'}},
    {"\x1b[32;10;5Mx", {'x'}},
    {"\x1b[M !!x", {'x'}},
    {"\x1b[M~~~x", {'x'}},
    {"\x1b[M\x7f\x7f\x7fx", {'x'}},
    {"\x1b[M\xff\xc3\xb1x", {'x'}},
    {"\x1b\x1b[M !!x", {'x'}},
    {"\x1b]11;rgb:0000/0000/0000\x07x", {'x'}},
    {"\x1b]0;t\xc3\xadtulo\x1b\\x", {'x'}},
    {"\x1b]0;a\x1b[A", {0, 72}},
    {"\x1b[200~\x1b[201~x", {'x'}},
    {"\x1b[200~hola \xc3\xb1\r\x1b[201~x", {'h', 'o', 'l', 'a', ' ', 0xA4, 13, 'x'}},
    {"\x1b[" + std::string(100, '1') + "~x", {'x'}},
    {"\x1b[" + std::string(200, ';') + "Ax", {'x'}},
    {"\x1b[" + std::string(70, '0') + "1;5Ax", {'x'}},
    {"\x1bO" + std::string(100, '5') + "Ax", {'x'}},
    {"\x1b[" + std::string(100, '1') + "\x03", {3}},

    // UTF-8 that is no character of the code page, or no character at all.
    {"\xc3"s + "a", {'a'}},
    {"\xc3\xc3\xb1", {0xA4}},
    {"\xc3\x1b[A", {0, 72}},
    {"\xc3", {}, true},
    {"\xc3\xb1\xc3", {0xA4}, true},
    {"\xe2\x94", {}, true},
    {"\xe2\x94"s + "a", {'a'}},
    {"\xf0\x9f\x98", {}, true},
    {"\x80", {}},
    {"\xbf", {}},
    {"\xb1"s + "a", {'a'}},
    {"\xc0\x80", {}},
    {"\xc1\xbf", {}},
    {"\xe0\x80\x80", {}},
    {"\xe0\x9f\xbf", {}},
    {"\xf0\x8f\xbf\xbf", {}},
    {"\xed\xa0\x80", {}},
    {"\xf4\x90\x80\x80", {}},
    {"\xf5\x80\x80\x80", {}},
    {"\xfe", {}},
    {"\xff", {}},
    {"\xe2\x82\xac", {}},      // €
    {"\xf0\x9f\x98\x80", {}},  // an emoji
    {"\xc2\xa0", {}},          // no-break space: byte 255 only looks like it
    {"\xe2\x99\xaa", {}},      // ♪ is byte 13's glyph, but typing it is not Enter
    {"\xe2\x97\x98", {}},      // ◘, byte 8's glyph, is not Backspace
    {"\xe2\x8c\x82", {}},      // ⌂, byte 127's glyph
};

// An extended key in the forms xterm and most terminals send, with the PC
// codes of each modifier column. `vt` is its ESC [ n ~ number, `csi` and
// `ss3` its final after ESC [ and ESC O; 0 where the key has no such form.
struct ExtKey {
  int vt;
  char csi, ss3;
  uint8_t plain, shift, ctrl, alt;
};

const ExtKey kExtKeys[] = {
    {11, 'P', 'P', 59, 84, 94, 104},  // F1
    {12, 'Q', 'Q', 60, 85, 95, 105},  // F2
    {13, 'R', 'R', 61, 86, 96, 106},  // F3
    {14, 'S', 'S', 62, 87, 97, 107},  // F4
    {15, 0, 0, 63, 88, 98, 108},      // F5
    {17, 0, 0, 64, 89, 99, 109},      // F6
    {18, 0, 0, 65, 90, 100, 110},     // F7
    {19, 0, 0, 66, 91, 101, 111},     // F8
    {20, 0, 0, 67, 92, 102, 112},     // F9
    {21, 0, 0, 68, 93, 103, 113},     // F10
    {23, 0, 0, 133, 135, 137, 139},   // F11
    {24, 0, 0, 134, 136, 138, 140},   // F12
    {0, 'A', 'A', 72, 72, 141, 152},  // Up
    {0, 'B', 'B', 80, 80, 145, 160},  // Down
    {0, 'D', 'D', 75, 75, 115, 155},  // Left
    {0, 'C', 'C', 77, 77, 116, 157},  // Right
    {1, 'H', 'H', 71, 71, 119, 151},  // Home
    {4, 'F', 'F', 79, 79, 117, 159},  // End
    {5, 0, 0, 73, 73, 132, 153},      // PgUp
    {6, 0, 0, 81, 81, 118, 161},      // PgDn
    {2, 0, 0, 82, 82, 146, 162},      // Insert
    {3, 0, 0, 83, 83, 147, 163},      // Delete
};

enum Column { kPlain, kShift, kCtrl, kAlt };

// xterm's modifier parameter and the column the PC code comes from: Ctrl
// wins, then Alt (or Meta), then Shift.
const struct {
  const char* param;
  Column column;
} kModifiers[] = {
    {"1", kPlain}, {"2", kShift}, {"3", kAlt}, {"4", kAlt},  {"5", kCtrl},  {"6", kCtrl},
    {"7", kCtrl},  {"8", kCtrl},  {"9", kAlt}, {"10", kAlt}, {"13", kCtrl}, {"16", kCtrl},
};

// Alt with a letter or digit gives the key's PC scan code.
const struct {
  char key;
  uint8_t scan;
} kAltKeys[] = {
    {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},  {'i', 23},
    {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},  {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},
    {'j', 36},  {'k', 37},  {'l', 38},  {'z', 44},  {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},
    {'n', 49},  {'m', 50},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129},
};

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases(std::begin(kNamedKeys), std::end(kNamedKeys));

  for (int b = 1; b < 127; ++b)
    if (b != 27) cases.push_back({std::string(1, static_cast<char>(b)), {uint8_t(b)}});

  for (int b = 128; b < 255; ++b)
    cases.push_back({Utf8(pc::cp437_to_unicode(uint8_t(b))), {uint8_t(b)}});

  for (const auto& a : kAltKeys) {
    cases.push_back({"\x1b"s + a.key, {0, a.scan}});
    char upper = static_cast<char>(toupper(a.key));
    if (upper != a.key) cases.push_back({"\x1b"s + upper, {0, a.scan}, upper == 'O'});
  }

  for (const ExtKey& k : kExtKeys) {
    const uint8_t by_column[] = {k.plain, k.shift, k.ctrl, k.alt};
    auto add = [&](const std::string& bytes, Column c) {
      cases.push_back({bytes, {0, by_column[c]}});
    };
    std::vector<std::string> plain_forms;
    if (k.vt) {
      std::string n = "\x1b[" + std::to_string(k.vt);
      plain_forms.push_back(n + "~");
      for (const auto& m : kModifiers) add(n + ";" + m.param + "~", m.column);
      add(n + "^", kCtrl);  // rxvt
      add(n + "$", kShift);
      add(n + "@", kCtrl);
      add("\x1b" + n + "^", kCtrl);
    }
    if (k.csi) {
      plain_forms.push_back("\x1b["s + k.csi);
      for (const auto& m : kModifiers) add("\x1b[1;"s + m.param + k.csi, m.column);
    }
    if (k.ss3) {
      plain_forms.push_back("\x1bO"s + k.ss3);
      for (const auto& m : kModifiers) add("\x1bO"s + m.param + k.ss3, m.column);
    }
    for (const std::string& f : plain_forms) {
      add(f, kPlain);
      add("\x1b" + f, kAlt);  // Alt as an Escape before the key
    }
  }
  return cases;
}

std::string Show(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    char buf[8];
    if (c >= 0x20 && c < 0x7F && c != '\\')
      s += static_cast<char>(c);
    else
      s += (std::snprintf(buf, sizeof buf, "\\x%02x", c), buf);
  }
  return s;
}

// An extended key never has its 0 in one batch and its second code in the
// next: the reader would take the 0 as a key of its own.
bool WholeKeys(const Codes& codes) {
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == 0 && ++i == codes.size()) return false;
  return true;
}

// Feeds `pieces` 10 ms apart, well inside the time-out, and checks the whole
// result, and that the time-out settles exactly what was meant to wait.
void FeedAndCheck(const Case& c, const std::vector<std::string>& pieces) {
  pc::KeyDecoder d;
  Codes all;
  int64_t t = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    t = 1000 + 10 * static_cast<int64_t>(i);
    Codes got;
    d.feed(pieces[i].data(), pieces[i].size(), t, got);
    EXPECT_TRUE(WholeKeys(got));
    all.insert(all.end(), got.begin(), got.end());
  }
  if (c.waits) {
    EXPECT_EQ(d.deadline(), t + pc::KeyDecoder::kEscapeTimeoutMs);
    Codes got;
    d.tick(t + pc::KeyDecoder::kEscapeTimeoutMs - 1, got);
    EXPECT_EQ(got, Codes{});
    d.tick(t + pc::KeyDecoder::kEscapeTimeoutMs, got);
    EXPECT_TRUE(WholeKeys(got));
    all.insert(all.end(), got.begin(), got.end());
  }
  EXPECT_EQ(all, c.codes);
  EXPECT_EQ(d.deadline(), -1);
}

TEST(KeyDecoderTable, WholeInput) {
  for (const Case& c : AllCases()) {
    SCOPED_TRACE(Show(c.bytes));
    FeedAndCheck(c, {c.bytes});
  }
}

TEST(KeyDecoderTable, OneByteAtATime) {
  for (const Case& c : AllCases()) {
    SCOPED_TRACE(Show(c.bytes));
    std::vector<std::string> pieces;
    for (char b : c.bytes) pieces.emplace_back(1, b);
    FeedAndCheck(c, pieces);
  }
}

TEST(KeyDecoderTable, EverySplitInTwo) {
  for (const Case& c : AllCases()) {
    for (size_t at = 1; at < c.bytes.size(); ++at) {
      SCOPED_TRACE(Show(c.bytes) + " split at " + std::to_string(at));
      FeedAndCheck(c, {c.bytes.substr(0, at), c.bytes.substr(at)});
    }
  }
}

// Every key in a row comes through: nothing a key leaves behind spoils the
// next one.
TEST(KeyDecoderTable, AllKeysInOneStream) {
  std::string bytes;
  Codes expected;
  for (const Case& c : AllCases()) {
    if (c.waits) continue;
    bytes += c.bytes;
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
  }
  pc::KeyDecoder d;
  Codes got;
  d.feed(bytes.data(), bytes.size(), 0, got);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(d.deadline(), -1);
}

class KeyDecoderTimeout : public ::testing::Test {
 protected:
  Codes Feed(const std::string& bytes, int64_t now) {
    Codes got;
    d_.feed(bytes.data(), bytes.size(), now, got);
    return got;
  }
  Codes Tick(int64_t now) {
    Codes got;
    d_.tick(now, got);
    return got;
  }
  pc::KeyDecoder d_;
};

TEST_F(KeyDecoderTimeout, EscapeIsSettledAtFiftyMsNotBefore) {
  EXPECT_EQ(Feed("\x1b", 1000), Codes{});
  EXPECT_EQ(d_.deadline(), 1050);
  EXPECT_EQ(Tick(1049), Codes{});
  EXPECT_EQ(d_.deadline(), 1050);
  EXPECT_EQ(Tick(1050), Codes{27});
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Tick(2000), Codes{});
}

TEST_F(KeyDecoderTimeout, NothingHeldMeansNoDeadline) {
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Feed("a", 0), Codes{'a'});
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Feed("\x1b[A", 10), (Codes{0, 72}));
  EXPECT_EQ(d_.deadline(), -1);
}

TEST_F(KeyDecoderTimeout, DeadlineCountsFromTheLastByte) {
  Feed("\x1b", 0);
  Feed("[", 40);
  Feed("1;5", 80);
  EXPECT_EQ(d_.deadline(), 130);
  EXPECT_EQ(Tick(100), Codes{});
  EXPECT_EQ(Feed("A", 120), (Codes{0, 141}));
}

TEST_F(KeyDecoderTimeout, EmptyFeedDoesNotPostponeEscape) {
  Feed("\x1b", 0);
  Feed("", 40);
  EXPECT_EQ(Tick(50), Codes{27});
}

// The host may read the next byte without calling tick() in between.
TEST_F(KeyDecoderTimeout, LetterArrivingLateAfterEscapeIsNotAlt) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("x", 50), (Codes{27, 'x'}));
}

TEST_F(KeyDecoderTimeout, LetterArrivingInTimeAfterEscapeIsAlt) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("x", 49), (Codes{0, 45}));
}

TEST_F(KeyDecoderTimeout, BracketTypedLateAfterEscapeIsNoSequence) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("[A", 60), (Codes{27, '[', 'A'}));
}

TEST_F(KeyDecoderTimeout, CutOffSequenceDoesNotSwallowNextKey) {
  Feed("\x1b[1;5", 0);
  EXPECT_EQ(Tick(50), Codes{});
  EXPECT_EQ(Feed("A", 60), Codes{'A'});
}

TEST_F(KeyDecoderTimeout, UnterminatedOscDoesNotEatKeys) {
  Feed("\x1b]0;ti", 0);
  EXPECT_EQ(Feed("x", 60), Codes{'x'});
}

TEST_F(KeyDecoderTimeout, UnfinishedMouseReportDoesNotEatKeys) {
  Feed("\x1b[M ", 0);
  EXPECT_EQ(Feed("xy", 60), (Codes{'x', 'y'}));
}

TEST_F(KeyDecoderTimeout, Utf8CutByTimeoutLeavesNoStrayByte) {
  Feed("\xc3", 0);
  EXPECT_EQ(Tick(50), Codes{});
  EXPECT_EQ(Feed("\xb1", 60), Codes{});
  EXPECT_EQ(Feed("\xc3", 70), Codes{});
  EXPECT_EQ(Feed("\xb1", 80), Codes{0xA4});  // split, but inside the time-out
}

}  // namespace
