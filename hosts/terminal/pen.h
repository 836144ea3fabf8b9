// The colours the terminal writes with, and the SGR sequences that set
// them from PC attributes.
//
// Pure: it sees the colours the terminal has and the ones a cell needs, and
// appends the one sequence between them.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/caps.h"

namespace pc {

// The terminal's current colours as PC colour numbers and blink as 0 or 1;
// kUnknown for the terminal's own colours or colours not known.
struct Pen {
  static constexpr int kUnknown = -1;
  int fg = kUnknown, bg = kUnknown, blink = kUnknown;
  bool operator==(const Pen&) const = default;
};

// The pen after ESC [ 0 m: the terminal's own colours, not blinking.
constexpr Pen kResetPen{Pen::kUnknown, Pen::kUnknown, 0};

// Appends the SGR parameters of PC colour `colour` (0-15 in front, 0-7
// behind) as a terminal of that colour depth shows it.
void append_colour(int colour, bool background, ColourDepth depth, std::string& out);

// Appends the one SGR sequence, or nothing, that lets the pen write a cell
// of attribute `attr`, and records the new colours. A `blank` shows only
// its background, so its foreground and blink are left as they are.
void set_pen(Pen& pen, uint8_t attr, bool blank, ColourDepth depth, std::string& out);

}  // namespace pc
