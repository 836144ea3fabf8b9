// The sixteen PC text colours, as the VGA shows them: 0xRRGGBB by colour
// number. Colour 6 is brown, not dark yellow. A host that draws cells uses
// these values as they stand; a terminal maps them to what it can show.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline constexpr int red_of(uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}
inline constexpr int green_of(uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xFF);
}
inline constexpr int blue_of(uint32_t rgb) {
  return static_cast<int>(rgb & 0xFF);
}

}  // namespace pc
