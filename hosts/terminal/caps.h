// What a terminal can show, as far as the program needs to know: its colours
// and whether an erase takes the current background.
#pragma once

namespace pc {

// The colours a terminal takes: the 16 ANSI ones, 256, or any in 24 bits.
enum class ColourDepth { ansi16, ansi256, truecolor };

struct TermCaps {
  ColourDepth depth = ColourDepth::ansi16;
  // Erased cells take the current background colour ("bce"). GNU screen
  // without its bce option erases in the default colour instead.
  bool bce = true;
};

// What the terminal can show, from the only two variables read: TERM and
// COLORTERM (either may be null).
TermCaps caps_from_env(const char* term, const char* colorterm);

}  // namespace pc
