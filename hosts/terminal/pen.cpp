#include "hosts/terminal/pen.h"

#include <array>
#include <string_view>

#include "console/attribute.h"
#include "console/palette.h"

namespace pc {

namespace {

// ANSI colour number of each PC colour 0-7; 8-15 are the same, bright.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The 24-bit SGR parameters of each PC colour, "r;g;b", made from the
// palette when the program is compiled.
struct RgbText {
  char text[12] = {};
};

constexpr RgbText rgb_text(uint32_t rgb) {
  RgbText t;
  int n = 0;
  const int parts[3] = {red_of(rgb), green_of(rgb), blue_of(rgb)};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) t.text[n++] = ';';
    const int v = parts[i];
    if (v >= 100) t.text[n++] = static_cast<char>('0' + v / 100);
    if (v >= 10) t.text[n++] = static_cast<char>('0' + v / 10 % 10);
    t.text[n++] = static_cast<char>('0' + v % 10);
  }
  return t;
}

constexpr auto kRgbOf = [] {
  std::array<RgbText, 16> table{};
  for (int i = 0; i < 16; ++i) table[i] = rgb_text(kPalette[i]);
  return table;
}();
static_assert(std::string_view(kRgbOf[6].text) == "170;85;0");

constexpr int kBrown = 6;

}  // namespace

void append_colour(int colour, bool background, ColourDepth depth, std::string& out) {
  if (depth == ColourDepth::truecolor) {
    out += background ? "48;2;" : "38;2;";
    out += kRgbOf[colour].text;
  } else if (colour == kBrown && depth == ColourDepth::ansi256) {
    // ANSI yellow, where most terminals would put brown, is too light for
    // the white answers typed on it.
    out += background ? "48;5;130" : "38;5;130";
  } else {
    const int base = background ? 40 : (colour >= 8 ? 90 : 30);
    out += std::to_string(base + kAnsiOf[colour & 7]);
  }
}

void set_pen(Pen& pen, uint8_t attr, bool blank, ColourDepth depth, std::string& out) {
  const int fg = attribute::foreground(attr), bg = attribute::background(attr);
  const int blink = attribute::blinking(attr);
  const bool new_bg = bg != pen.bg;
  const bool new_fg = !blank && fg != pen.fg, new_blink = !blank && blink != pen.blink;
  if (!new_bg && !new_fg && !new_blink) return;
  out += "\x1b[";
  if (new_bg) append_colour(bg, true, depth, out);
  if (new_fg) {
    if (new_bg) out += ';';
    append_colour(fg, false, depth, out);
  }
  if (new_blink) {
    if (new_bg || new_fg) out += ';';
    out += blink ? "5" : "25";
  }
  out += 'm';
  pen.bg = bg;
  if (!blank) {
    pen.fg = fg;
    pen.blink = blink;
  }
}

}  // namespace pc
