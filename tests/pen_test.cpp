// Colours: the one SGR sequence between the colours the terminal has and
// those a cell needs, at each colour depth.
#include "hosts/terminal/pen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::ColourDepth;
using pc::Pen;

// A field with this value matches no colour, so in the last case background 0 is still sent, as
// 40.
constexpr int kUnknown = Pen::kUnknown;

TEST(Pen, OneSequenceForWhatChanges) {
  struct Case {
    const char* name;
    Pen from;
    // The low four bits are the foreground, the next three the background and the top bit blink:
    // 0xCE is 14 on 4, blinking, or {14, 4, 1} as a Pen.
    uint8_t attr;
    // Only the background shows in a blank cell, so its foreground and blink are neither sent nor
    // recorded: 0x14 after {15, 1, 0} sends nothing.
    bool blank;
    ColourDepth depth;
    // Compared byte for byte, so the order counts: background, foreground, blink. The PC and ANSI
    // number red and blue the other way round, which is why background 1 is sent as 44 and 4 as
    // 41.
    std::string want;
    Pen after;
  } cases[] = {
      {"white on blue after a reset",
       pc::kResetPen,
       0x1F,
       false,
       ColourDepth::ansi16,
       "\x1b[44;97m",
       {15, 1, 0}},
      {"nothing new", {15, 1, 0}, 0x1F, false, ColourDepth::ansi16, "", {15, 1, 0}},
      {"a blank in the same background",
       {15, 1, 0},
       0x14,
       true,
       ColourDepth::ansi16,
       "",
       {15, 1, 0}},
      {"a blank in a new background keeps the foreground",
       {15, 1, 0},
       0x4F,
       true,
       ColourDepth::ansi16,
       "\x1b[41m",
       {15, 4, 0}},
      {"blink on", {15, 1, 0}, 0x9F, false, ColourDepth::ansi16, "\x1b[5m", {15, 1, 1}},
      {"blink off", {15, 1, 1}, 0x1F, false, ColourDepth::ansi16, "\x1b[25m", {15, 1, 0}},
      {"blinking blank changes no blink",
       {15, 1, 0},
       0x9F,
       true,
       ColourDepth::ansi16,
       "",
       {15, 1, 0}},
      {"all three", {7, 0, 0}, 0xCE, false, ColourDepth::ansi16, "\x1b[41;93;5m", {14, 4, 1}},
      {"bright red", {7, 0, 0}, 0x0C, false, ColourDepth::ansi16, "\x1b[91m", {12, 0, 0}},
      {"brown is yellow in 16 colours",
       {7, 0, 0},
       0x06,
       false,
       ColourDepth::ansi16,
       "\x1b[33m",
       {6, 0, 0}},
      {"brown in 256 colours, behind",
       {7, 1, 0},
       0x60,
       false,
       ColourDepth::ansi256,
       "\x1b[48;5;130;30m",
       {0, 6, 0}},
      {"brown in 256 colours, in front",
       {7, 0, 0},
       0x06,
       false,
       ColourDepth::ansi256,
       "\x1b[38;5;130m",
       {6, 0, 0}},
      {"other colours in 256 as in 16",
       {7, 0, 0},
       0x02,
       false,
       ColourDepth::ansi256,
       "\x1b[32m",
       {2, 0, 0}},
      {"24-bit",
       pc::kResetPen,
       0x1E,
       false,
       ColourDepth::truecolor,
       "\x1b[48;2;0;0;170;38;2;255;255;85m",
       {14, 1, 0}},
      {"a blank from colours not known",
       {kUnknown, kUnknown, kUnknown},
       0x07,
       true,
       ColourDepth::ansi16,
       "\x1b[40m",
       {kUnknown, 0, kUnknown}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because set_pen updates the pen it is given.
    Pen pen = c.from;
    std::string out;
    pc::set_pen(pen, c.attr, c.blank, c.depth, out);
    EXPECT_EQ(out, c.want);
    // The pen must end as the terminal does, since the next cell's changes are worked out from it;
    // a wrong field would leave out a needed colour.
    EXPECT_EQ(pen, c.after);
  }
}

}  // namespace
