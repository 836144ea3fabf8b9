// What a window too small for the screen shows in its place: a short notice
// in Spanish asking for the size that the mode needs. Nothing of the program
// is lost meanwhile; the screen comes back whole once the window fits.
#pragma once

#include <string>

namespace pc {

// The notice for a screen `cols` wide, in code page 437 like every text of
// the program, so that each host shows it as it shows the screen's cells.
std::string notice_text(int cols);

}  // namespace pc
