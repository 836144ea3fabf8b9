/*
 * Runs a libvterm terminal in memory and reads it back as PC cells. Bytes given to feed() go
 * through libvterm's parser, whose callbacks update the cursor, bell, scroll and reply members;
 * cell() then asks libvterm's screen layer for one cell and turns its colours into PC numbers with
 * pc_colour(). The row and dump readers are built on cell(), so they share its 1-based
 * coordinates. Two free functions convert between UTF-8 and code points for comparing texts.
 */
#include "testkit/vterm_screen.h"

#include <vterm.h>

#include <array>
#include <cstdint>

namespace testkit {

namespace {

// ANSI colour order to PC colour order; the same for the bright eight.
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The exact PC palette the program sends where the terminal takes 24-bit colour.
constexpr std::array<uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The brown the program picks from the 256-colour palette, since ANSI 3
// shows as yellow on most terminals.
constexpr int kBrown256 = 130;

// The default test must come first: libvterm marks a default colour with extra flag bits, so it
// would also pass as indexed or 24-bit. Index 3 gives 6, index 11 gives 8 + 6 = 14, and index 200
// gives 300.
int pc_colour(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    int idx = c.indexed.idx;
    if (idx < 8) return kAnsiToPc[idx];
    if (idx < 16) return 8 + kAnsiToPc[idx - 8];
    if (idx == kBrown256) return 6;
    return 100 + idx;
  }
  // Packed as 0xRRGGBB to match kPcRgb: red 0xAA, green 0x55, blue 0 make 0xAA5500, which is entry
  // 6.
  uint32_t rgb = (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  for (int i = 0; i < 16; ++i)
    if (kPcRgb[i] == rgb) return i;
  return -2;
}

}  // namespace

struct VtermScreen::Callbacks {
  static VtermScreen* self(void* user) { return static_cast<VtermScreen*>(user); }

  // libvterm counts rows and columns from 0, the PC screen from 1.
  static int movecursor(VTermPos pos, VTermPos, int, void* user) {
    self(user)->cursor_col_ = pos.col + 1;
    self(user)->cursor_row_ = pos.row + 1;
    return 1;
  }
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) self(user)->cursor_visible_ = val->boolean;
    return 1;
  }
  static int bell(void* user) {
    ++self(user)->bells_;
    return 1;
  }
  static int sb_pushline(int, const VTermScreenCell*, void* user) {
    ++self(user)->lines_scrolled_;
    return 1;
  }
  static void output(const char* s, size_t len, void* user) { self(user)->replies_.append(s, len); }

  // libvterm keeps a pointer to this table, not a copy, so it has to outlive each terminal; static
  // storage sees to that.
  static constexpr VTermScreenCallbacks kScreen = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = movecursor,
      .settermprop = settermprop,
      .bell = bell,
      .resize = nullptr,
      .sb_pushline = sb_pushline,
      .sb_popline = nullptr,
  };
};

VtermScreen::VtermScreen(int cols, int rows)
    : vt_(vterm_new(rows, cols)), screen_(vterm_obtain_screen(vt_)), cols_(cols), rows_(rows) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, Callbacks::output, this);
  vterm_screen_set_callbacks(screen_, &Callbacks::kScreen, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // The reset follows the callbacks' registration, so whatever it reports reaches the members.
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  // The screen layer belongs to vt_ and is freed with it.
  vterm_free(vt_);
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_, rows, cols);
  vterm_screen_flush_damage(screen_);
}

Cell VtermScreen::cell(int col, int row) const {
  VTermScreenCell c{};
  // Colour -3 is a value pc_colour() does not return, so a read outside the screen cannot match a
  // real cell.
  if (col < 1 || col > cols_ || row < 1 || row > rows_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c))
    return Cell{U'?', -3, -3, false, false};
  char32_t ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  return Cell{ch, pc_colour(c.fg), pc_colour(c.bg), c.attrs.blink != 0, c.attrs.bold != 0};
}

std::u32string VtermScreen::row_u32(int row) const {
  std::u32string out;
  for (int col = 1; col <= cols_; ++col) out += cell(col, row).ch;
  return out;
}

std::string VtermScreen::row_text(int row) const {
  return u32_to_utf8(row_u32(row));
}

std::string VtermScreen::dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += row_text(row) + "\n";
  return out;
}

std::string VtermScreen::take_replies() {
  std::string out;
  // Swapping with an empty string leaves replies_ empty, so each reply is handed out once.
  out.swap(replies_);
  return out;
}

std::u32string utf8_to_u32(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = s[i];
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence. For
    // C3 B1, C3 gives length 2 and bits 3, then (3 << 6) | 0x31 = 0xF1.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t ch = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    bool ok = len != 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cont = s[i + k];
      ok = (cont & 0xC0) == 0x80;
      ch = (ch << 6) | (cont & 0x3F);
    }
    out += ok ? ch : U'\uFFFD';
    // After a broken sequence only one byte is skipped, so decoding resumes at the very next byte
    // and a good character there is not lost.
    i += ok ? len : 1;
  }
  return out;
}

std::string u32_to_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (ch < 0x800) {
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      out += static_cast<char>(0xE0 | (ch >> 12));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (ch >> 18));
      out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

}  // namespace testkit
