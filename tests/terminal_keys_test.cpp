#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/terminal/keys.h"
#include "testkit/key_codes.h"

namespace {

using namespace std::string_literals;
using testkit::alt;
using testkit::ext;
using testkit::Held;
using testkit::Keys;
using testkit::keys;
using enum pc::NamedKey;

// Ctrl+@, which a terminal sends as a NUL byte.
const Keys kCtrlAt = {pc::Key::extended_key(pc::code::kCtrlAt)};

// What the terminal sends and what the program must read. `waits` marks
// input whose end is only settled by the Escape time-out.
struct Case {
  std::string bytes;
  Keys keys;
  bool waits = false;
};

// Forms that do not follow from the per-key pattern below, and everything
// that is not a key.
const Case kNamedKeys[] = {
    // Keys the PC reads differently from the byte.
    {"\x7f", {8}},
    {"\x00"s, kCtrlAt},

    // Escape, alone or followed by something that is not Alt+key.
    {"\x1b", {27}, true},
    {"\x1b\x1b", {27, 27}, true},
    {"\x1b\x1b\x1b", {27, 27, 27}, true},
    {"\x1b,", {27, ','}},
    {"\x1b ", {27, ' '}},
    {"\x1b\r", {27, 13}},
    {"\x1b\x7f", {27, 8}},
    {"\x1b\x00"s, keys({{27}, kCtrlAt})},
    {"\x1b\xc3\xb1", {27, 0xA4}},
    {"\x1b\x1b,", {27, 27, ','}},
    {"\x1b\x1bx", keys({{27}, alt('x')})},
    {"\x1bO", alt('O'), true},
    {"\x1b\x1bO", keys({{27}, alt('O')}), true},
    {"\x1bO ", keys({alt('O'), {' '}})},
    {"\x1bO\x03", keys({alt('O'), {3}})},
    {"\x1bO\x1b[A", keys({alt('O'), ext(kUp)})},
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
    {"\x1b[1;5\x1b[A", ext(kUp)},
    {"\x1bO5\rx", {13, 'x'}},
    {"\x1b[[\x1b[B", ext(kDown)},

    // Other forms of the extended keys.
    {"\x1b[7~", ext(kHome)},  // rxvt
    {"\x1b[8~", ext(kEnd)},
    {"\x1b[7;5~", ext(kHome, Held::kCtrl)},
    {"\x1b[8;3~", ext(kEnd, Held::kAlt)},
    {"\x1b[;5A", ext(kUp, Held::kCtrl)},
    {"\x1b[[A", ext(kF1)},  // the Linux console
    {"\x1b[[B", ext(kF2)},
    {"\x1b[[C", ext(kF3)},
    {"\x1b[[D", ext(kF4)},
    {"\x1b[[E", ext(kF5)},
    {"\x1b\x1b[[A", ext(kF1, Held::kAlt)},
    {"\x1b[Z", ext(kShiftTab)},
    {"\x1b[a", ext(kUp, Held::kShift)},  // rxvt
    {"\x1b[b", ext(kDown, Held::kShift)},
    {"\x1b[c", ext(kRight, Held::kShift)},
    {"\x1b[d", ext(kLeft, Held::kShift)},
    {"\x1b\x1b[a", ext(kUp, Held::kAlt)},
    {"\x1bOa", ext(kUp, Held::kCtrl)},
    {"\x1bOb", ext(kDown, Held::kCtrl)},
    {"\x1bOc", ext(kRight, Held::kCtrl)},
    {"\x1bOd", ext(kLeft, Held::kCtrl)},
    {"\x1b[1;129A", ext(kUp)},  // kitty's Num Lock bit changes nothing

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
    {"\x1b]0;a\x1b[A", ext(kUp)},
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
    {"\xc3\x1b[A", ext(kUp)},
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

// An extended key in the forms xterm and most terminals send. `vt` is its
// ESC [ n ~ number, `csi` and `ss3` its final after ESC [ and ESC O; 0 where
// the key has no such form.
struct ExtKey {
  pc::NamedKey key;
  int vt;
  char csi, ss3;
};

const ExtKey kExtKeys[] = {
    {kF1, 11, 'P', 'P'},  {kF2, 12, 'Q', 'Q'},  {kF3, 13, 'R', 'R'},  {kF4, 14, 'S', 'S'},
    {kF5, 15, 0, 0},      {kF6, 17, 0, 0},      {kF7, 18, 0, 0},      {kF8, 19, 0, 0},
    {kF9, 20, 0, 0},      {kF10, 21, 0, 0},     {kF11, 23, 0, 0},     {kF12, 24, 0, 0},
    {kUp, 0, 'A', 'A'},   {kDown, 0, 'B', 'B'}, {kLeft, 0, 'D', 'D'}, {kRight, 0, 'C', 'C'},
    {kHome, 1, 'H', 'H'}, {kEnd, 4, 'F', 'F'},  {kPgUp, 5, 0, 0},     {kPgDn, 6, 0, 0},
    {kInsert, 2, 0, 0},   {kDelete, 3, 0, 0},
};

// xterm's modifier parameter and the modifier the PC code is read with:
// Ctrl wins, then Alt (or Meta), then Shift.
const struct {
  const char* param;
  Held held;
} kModifiers[] = {
    {"1", Held::kNone}, {"2", Held::kShift}, {"3", Held::kAlt},   {"4", Held::kAlt},
    {"5", Held::kCtrl}, {"6", Held::kCtrl},  {"7", Held::kCtrl},  {"8", Held::kCtrl},
    {"9", Held::kAlt},  {"10", Held::kAlt},  {"13", Held::kCtrl}, {"16", Held::kCtrl},
};

// Alt with each of these gives the key's PC scan code.
const char kAltKeys[] = "qwertyuiopasdfghjklzxcvbnm1234567890";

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

  for (const char* k = kAltKeys; *k; ++k) {
    cases.push_back({"\x1b"s + *k, alt(*k)});
    char upper = static_cast<char>(toupper(*k));
    if (upper != *k) cases.push_back({"\x1b"s + upper, alt(upper), upper == 'O'});
  }

  for (const ExtKey& k : kExtKeys) {
    auto add = [&](const std::string& bytes, Held held) {
      cases.push_back({bytes, ext(k.key, held)});
    };
    std::vector<std::string> plain_forms;
    if (k.vt) {
      std::string n = "\x1b[" + std::to_string(k.vt);
      plain_forms.push_back(n + "~");
      for (const auto& m : kModifiers) add(n + ";" + m.param + "~", m.held);
      add(n + "^", Held::kCtrl);  // rxvt
      add(n + "$", Held::kShift);
      add(n + "@", Held::kCtrl);
      add("\x1b" + n + "^", Held::kCtrl);
    }
    if (k.csi) {
      plain_forms.push_back("\x1b["s + k.csi);
      for (const auto& m : kModifiers) add("\x1b[1;"s + m.param + k.csi, m.held);
    }
    if (k.ss3) {
      plain_forms.push_back("\x1bO"s + k.ss3);
      for (const auto& m : kModifiers) add("\x1bO"s + m.param + k.ss3, m.held);
    }
    for (const std::string& f : plain_forms) {
      add(f, Held::kNone);
      add("\x1b" + f, Held::kAlt);  // Alt as an Escape before the key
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

// Feeds `pieces` 10 ms apart, well inside the time-out, and checks the whole
// result, and that the time-out settles exactly what was meant to wait.
void FeedAndCheck(const Case& c, const std::vector<std::string>& pieces) {
  pc::KeyDecoder d;
  Keys all;
  int64_t t = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    t = 1000 + 10 * static_cast<int64_t>(i);
    Keys got;
    d.feed(pieces[i].data(), pieces[i].size(), t, got);
    all.insert(all.end(), got.begin(), got.end());
  }
  if (c.waits) {
    EXPECT_EQ(d.deadline(), t + pc::KeyDecoder::kEscapeTimeoutMs);
    Keys got;
    d.tick(t + pc::KeyDecoder::kEscapeTimeoutMs - 1, got);
    EXPECT_EQ(got, Keys{});
    d.tick(t + pc::KeyDecoder::kEscapeTimeoutMs, got);
    all.insert(all.end(), got.begin(), got.end());
  }
  EXPECT_EQ(all, c.keys);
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
  Keys expected;
  for (const Case& c : AllCases()) {
    if (c.waits) continue;
    bytes += c.bytes;
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
  }
  pc::KeyDecoder d;
  Keys got;
  d.feed(bytes.data(), bytes.size(), 0, got);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(d.deadline(), -1);
}

class KeyDecoderTimeout : public ::testing::Test {
 protected:
  Keys Feed(const std::string& bytes, int64_t now) {
    Keys got;
    d_.feed(bytes.data(), bytes.size(), now, got);
    return got;
  }
  Keys Tick(int64_t now) {
    Keys got;
    d_.tick(now, got);
    return got;
  }
  pc::KeyDecoder d_;
};

TEST_F(KeyDecoderTimeout, EscapeIsSettledAtFiftyMsNotBefore) {
  EXPECT_EQ(Feed("\x1b", 1000), Keys{});
  EXPECT_EQ(d_.deadline(), 1050);
  EXPECT_EQ(Tick(1049), Keys{});
  EXPECT_EQ(d_.deadline(), 1050);
  EXPECT_EQ(Tick(1050), Keys{27});
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Tick(2000), Keys{});
}

TEST_F(KeyDecoderTimeout, NothingHeldMeansNoDeadline) {
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Feed("a", 0), Keys{'a'});
  EXPECT_EQ(d_.deadline(), -1);
  EXPECT_EQ(Feed("\x1b[A", 10), ext(kUp));
  EXPECT_EQ(d_.deadline(), -1);
}

TEST_F(KeyDecoderTimeout, DeadlineCountsFromTheLastByte) {
  Feed("\x1b", 0);
  Feed("[", 40);
  Feed("1;5", 80);
  EXPECT_EQ(d_.deadline(), 130);
  EXPECT_EQ(Tick(100), Keys{});
  EXPECT_EQ(Feed("A", 120), ext(kUp, Held::kCtrl));
}

TEST_F(KeyDecoderTimeout, EmptyFeedDoesNotPostponeEscape) {
  Feed("\x1b", 0);
  Feed("", 40);
  EXPECT_EQ(Tick(50), Keys{27});
}

// The host may read the next byte without calling tick() in between.
TEST_F(KeyDecoderTimeout, LetterArrivingLateAfterEscapeIsNotAlt) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("x", 50), (Keys{27, 'x'}));
}

TEST_F(KeyDecoderTimeout, LetterArrivingInTimeAfterEscapeIsAlt) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("x", 49), alt('x'));
}

TEST_F(KeyDecoderTimeout, BracketTypedLateAfterEscapeIsNoSequence) {
  Feed("\x1b", 0);
  EXPECT_EQ(Feed("[A", 60), (Keys{27, '[', 'A'}));
}

TEST_F(KeyDecoderTimeout, CutOffSequenceDoesNotSwallowNextKey) {
  Feed("\x1b[1;5", 0);
  EXPECT_EQ(Tick(50), Keys{});
  EXPECT_EQ(Feed("A", 60), Keys{'A'});
}

TEST_F(KeyDecoderTimeout, UnterminatedOscDoesNotEatKeys) {
  Feed("\x1b]0;ti", 0);
  EXPECT_EQ(Feed("x", 60), Keys{'x'});
}

TEST_F(KeyDecoderTimeout, UnfinishedMouseReportDoesNotEatKeys) {
  Feed("\x1b[M ", 0);
  EXPECT_EQ(Feed("xy", 60), (Keys{'x', 'y'}));
}

TEST_F(KeyDecoderTimeout, Utf8CutByTimeoutLeavesNoStrayByte) {
  Feed("\xc3", 0);
  EXPECT_EQ(Tick(50), Keys{});
  EXPECT_EQ(Feed("\xb1", 60), Keys{});
  EXPECT_EQ(Feed("\xc3", 70), Keys{});
  EXPECT_EQ(Feed("\xb1", 80), Keys{0xA4});  // split, but inside the time-out
}

}  // namespace
