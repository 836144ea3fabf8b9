// Code page 437, the PC's character set, in both directions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character that shows a code page 437 byte on a modern terminal.
// The control range shows its PC glyphs; 0 and 255 show as a blank.
char32_t cp437_to_unicode(uint8_t byte);

// The code page 437 byte of a typed Unicode character, or -1 where the code
// page has none.
int cp437_from_unicode(char32_t ch);

// The UTF-8 form of the character that shows `byte`, from a table made
// when the program is compiled, for the terminal's many characters a frame.
std::string_view cp437_utf8(uint8_t byte);
// The same worked out each time, into `out`; returns its length. For a
// program that writes few (the web's events), without the table's bytes.
int cp437_utf8_of(uint8_t byte, char (&out)[3]);
// Appends the UTF-8 form of the character that shows `byte`, or of each
// byte of `bytes`.
void append_cp437_utf8(std::string& out, uint8_t byte);
void append_cp437_utf8(std::string& out, std::string_view bytes);

}  // namespace pc
