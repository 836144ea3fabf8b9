/*
 * Translates between the PC's 256 character codes and Unicode, with one table as the source for
 * both directions. A byte indexes the table directly, while the way back searches it. From that
 * table the compiler builds a second one of UTF-8 bytes, which the view and append functions read;
 * cp437_utf8_of() encodes afresh on each call instead.
 */
#include "console/cp437.h"

namespace pc {

namespace {

// One row of sixteen per line; 0 and 255 are blanks because the PC shows
// them so, and a terminal would otherwise get a NUL or a no-break space.
constexpr char32_t kTable[256] = {
    U' ', U'☺', U'☻',  U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○',  U'◙', U'♂', U'♀', U'♪', U'♫',
    U'☼', U'►', U'◄',  U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑',  U'↓', U'→', U'←', U'∟', U'↔',
    U'▲', U'▼', U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',',
    U'-', U'.', U'/',  U'0', U'1', U'2', U'3', U'4', U'5', U'6',  U'7', U'8', U'9', U':', U';',
    U'<', U'=', U'>',  U'?', U'@', U'A', U'B', U'C', U'D', U'E',  U'F', U'G', U'H', U'I', U'J',
    U'K', U'L', U'M',  U'N', U'O', U'P', U'Q', U'R', U'S', U'T',  U'U', U'V', U'W', U'X', U'Y',
    U'Z', U'[', U'\\', U']', U'^', U'_', U'`', U'a', U'b', U'c',  U'd', U'e', U'f', U'g', U'h',
    U'i', U'j', U'k',  U'l', U'm', U'n', U'o', U'p', U'q', U'r',  U's', U't', U'u', U'v', U'w',
    U'x', U'y', U'z',  U'{', U'|', U'}', U'~', U'⌂', U'Ç', U'ü',  U'é', U'â', U'ä', U'à', U'å',
    U'ç', U'ê', U'ë',  U'è', U'ï', U'î', U'ì', U'Ä', U'Å', U'É',  U'æ', U'Æ', U'ô', U'ö', U'ò',
    U'û', U'ù', U'ÿ',  U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  U'á', U'í', U'ó', U'ú', U'ñ',
    U'Ñ', U'ª', U'º',  U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«',  U'»', U'░', U'▒', U'▓', U'│',
    U'┤', U'╡', U'╢',  U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜',  U'╛', U'┐', U'└', U'┴', U'┬',
    U'├', U'─', U'┼',  U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠',  U'═', U'╬', U'╧', U'╨', U'╤',
    U'╥', U'╙', U'╘',  U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█',  U'▄', U'▌', U'▐', U'▀', U'α',
    U'ß', U'Γ', U'π',  U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω',  U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥',  U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙',  U'·', U'√', U'ⁿ', U'²', U'■',
    U' ',
};

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) {
  return kTable[byte];
}

int cp437_from_unicode(char32_t ch) {
  if (ch == U' ') return ' ';  // not 0 or 255, which merely look the same
  // With the space already answered, each character left stands in the table once, so the first
  // match is the only one.
  for (int b = 1; b < 255; ++b)
    if (kTable[b] == ch) return b;
  return -1;
}

namespace {

struct Utf8 {
  // Three bytes are enough because no character in the table lies above U+FFFF; one that did would
  // need a wider array and another branch in encode().
  char bytes[3];
  uint8_t length;
};

// Worked out by the compiler, so that the renderer copies bytes instead of
// encoding each character as it sends it.
constexpr Utf8 encode(char32_t c) {
  if (c < 0x80) return {{static_cast<char>(c), 0, 0}, 1};
  // For example é, U+00E9, gives 0xC3 0xA9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
  if (c < 0x800)
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))},
          3};
}

constexpr struct Utf8Table {
  Utf8 of[256];
  constexpr Utf8Table() : of() {
    for (int b = 0; b < 256; ++b) of[b] = encode(kTable[b]);
  }
} kUtf8;

}  // namespace

// Writes only as many bytes as it returns and adds no NUL, so the caller must go by the length.
int cp437_utf8_of(uint8_t byte, char (&out)[3]) {
  const Utf8 u = encode(kTable[byte]);
  for (int i = 0; i < u.length; ++i) out[i] = u.bytes[i];
  return u.length;
}

// The view points into the constant table, so it stays valid for the whole run. No NUL ends a
// three-byte character.
std::string_view cp437_utf8(uint8_t byte) {
  return {kUtf8.of[byte].bytes, kUtf8.of[byte].length};
}

void append_cp437_utf8(std::string& out, uint8_t byte) {
  out.append(kUtf8.of[byte].bytes, kUtf8.of[byte].length);
}

// Control bytes become glyphs here too: a 10 appends ◙, not a line break.
void append_cp437_utf8(std::string& out, std::string_view bytes) {
  for (char b : bytes) append_cp437_utf8(out, static_cast<uint8_t>(b));
}

}  // namespace pc
