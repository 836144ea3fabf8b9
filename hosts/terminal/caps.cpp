/*
 * Derives colour depth and erase behaviour by string tests, an exact COLORTERM match outranking
 * TERM.
 */
#include "hosts/terminal/caps.h"

#include <string_view>

namespace pc {

TermCaps caps_from_env(const char* term, const char* colorterm) {
  std::string_view t = term ? term : "";
  std::string_view ct = colorterm ? colorterm : "";
  TermCaps caps;
  if (ct == "truecolor" || ct == "24bit")
    caps.depth = ColourDepth::truecolor;
  else if (t.find("256color") != std::string_view::npos)
    caps.depth = ColourDepth::ansi256;
  // Only the prefix counts, so screen-256color without COLORTERM gives ansi256 with bce false.
  caps.bce = t.substr(0, 6) != "screen";
  return caps;
}

}  // namespace pc
