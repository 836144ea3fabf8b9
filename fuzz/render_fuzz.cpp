// The renderer under arbitrary screens, colour depths, terminal sizes and frame
// sequences, its bytes read back through libvterm.
//
// Input: one byte for the terminal (colour depth, background colour erase, what a
// line feed does, the first mode), one for its size, then operations on the
// model and the terminal, each a byte and its arguments. After every frame:
//  - the bytes hold no control byte but ESC, CR, LF, BS and BEL, every ESC
//    starts one of the renderer's own sequences (CSI, parameters of digits,
//    ';' and '?', final m J K X H A B C D h, each with the parameters it
//    takes), the colours are those its colour depth has, and the text is UTF-8
//    with no C1 control;
//  - one BEL exactly when the model had bells, which the frame then clears,
//    and nothing else of the model changed;
//  - the terminal shows the model exactly where it fits (characters, colours,
//    blink, cursor; blanks by background alone), with every cell beyond it
//    blank in the default colours; where it does not fit, only the notice;
//  - a second frame with nothing changed sends nothing, and one after only a
//    cursor move sends only cursor movements.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "hosts/terminal/render.h"
#include "testkit/vterm_screen.h"

namespace {

using pc::ColourDepth;
using testkit::Cell;
using testkit::VtermScreen;

constexpr int kRows = pc::Screen::kRows;

constexpr const char* kRgb[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",
                                  "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
                                  "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
                                  "255;85;85", "255;85;255", "255;255;85", "255;255;255"};

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

// The input, read front to back; past its end every byte is 0.
struct Reader {
  const uint8_t* p;
  size_t n;
  bool more() const { return n > 0; }
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  int range(int lo, int hi) { return lo + byte() % (hi - lo + 1); }
};

// A small generator for whole screens from a two-byte seed.
struct Rng {
  uint32_t state;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
  uint8_t byte() { return static_cast<uint8_t>(below(256)); }
};

std::string visible(std::string_view out) {
  std::string s;
  for (char c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      s += "\\e";
    } else if (b < 0x20 || b == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", b);
      s += buf;
    } else {
      s += c;
    }
  }
  return s.size() > 3000 ? s.substr(0, 3000) + "..." : s;
}

// Whether the parameters of an SGR are colours the colour depth has, blink or a
// reset: brown in 256 colours is entry 130, 24-bit colours are the PC's own.
bool sgr_ok(const std::string& params, ColourDepth depth) {
  std::vector<int> v;
  size_t at = 0;
  for (;;) {
    const size_t end = params.find(';', at);
    const std::string field = params.substr(at, end == std::string::npos ? end : end - at);
    if (field.empty() || field.size() > 3) return false;
    v.push_back(std::stoi(field));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    const int p = v[i];
    if (p == 0 || p == 5 || p == 25) continue;
    if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || (p >= 40 && p <= 47)) {
      if (depth == ColourDepth::truecolor) return false;
      if (depth == ColourDepth::ansi256 && (p == 33 || p == 43)) return false;
      continue;
    }
    if (p != 38 && p != 48) return false;
    if (depth == ColourDepth::ansi256 && i + 2 < v.size() && v[i + 1] == 5 && v[i + 2] == 130) {
      i += 2;
      continue;
    }
    if (depth != ColourDepth::truecolor || i + 4 >= v.size() || v[i + 1] != 2) return false;
    const std::string rgb =
        std::to_string(v[i + 2]) + ";" + std::to_string(v[i + 3]) + ";" + std::to_string(v[i + 4]);
    bool known = false;
    for (int c = 0; c < (p == 48 ? 8 : 16); ++c) known = known || rgb == kRgb[c];
    if (!known) return false;
    i += 4;
  }
  return true;
}

bool sequence_ok(const std::string& params, char final_byte, ColourDepth depth) {
  if (final_byte == 'h') return params == "?25";
  if (params.size() > 40) return false;
  if (params.find('?') != std::string::npos) return false;
  const bool has_separator = params.find(';') != std::string::npos;
  switch (final_byte) {
    case 'm': return sgr_ok(params, depth);
    case 'J': return params.empty() || params == "2";
    case 'K': return params.empty();
    case 'H': return params.find(';') == params.rfind(';');
    case 'X':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      return !has_separator && params.size() <= 3 && (params.empty() || std::stoi(params) >= 1);
    default: return false;
  }
}

// The first thing in the output that the renderer may not send, or "".
std::string stray(std::string_view out, ColourDepth depth) {
  size_t i = 0;
  while (i < out.size()) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      if (i + 1 >= out.size() || out[i + 1] != '[') return "ESC without [";
      size_t end = i + 2;
      while (end < out.size() && std::strchr("0123456789;?", out[end]) && out[end]) ++end;
      if (end >= out.size()) return "a cut-off sequence";
      const std::string params(out.substr(i + 2, end - i - 2));
      if (!sequence_ok(params, out[end], depth))
        return "the sequence " + visible(out.substr(i, end + 1 - i));
      i = end + 1;
    } else if (b < 0x20 || b == 0x7f) {
      if (!std::strchr("\r\n\b\a", out[i])) return "the control byte " + std::to_string(b);
      ++i;
    } else {
      size_t end = i;
      while (end < out.size() && static_cast<unsigned char>(out[end]) >= 0x20 && out[end] != 0x7f)
        ++end;
      for (char32_t c : testkit::utf8_to_u32(out.substr(i, end - i)))
        if (c == U'\uFFFD' || (c >= 0x80 && c < 0xa0))
          return "the text " + visible(out.substr(i, end - i));
      i = end;
    }
  }
  return "";
}

bool only_moves(std::string_view out) {
  size_t i = 0;
  while (i < out.size()) {
    if (std::strchr("\r\n\b", out[i]) && out[i]) {
      ++i;
      continue;
    }
    if (out[i] != 0x1b) return false;
    size_t end = i + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end >= out.size() || !std::strchr("HABCD", out[end])) return false;
    i = end + 1;
  }
  return true;
}

std::string show(const Cell& c) {
  return "U+" + std::to_string(static_cast<uint32_t>(c.ch)) + " fg " + std::to_string(c.fg) +
         " bg " + std::to_string(c.bg) + (c.blink ? " blink" : "") + (c.bold ? " bold" : "");
}

bool same_model(const pc::Screen& a, const pc::Screen& b) {
  return a.mode == b.mode && a.cols == b.cols && std::memcmp(a.ch, b.ch, sizeof a.ch) == 0 &&
         std::memcmp(a.attr, b.attr, sizeof a.attr) == 0 && a.x == b.x && a.y == b.y;
}

class Session {
 public:
  Session(pc::TermCaps caps, bool lf_keeps_column, int mode)
      : caps_(caps), lf_keeps_column_(lf_keeps_column), renderer_(caps), vt_(80, kRows) {
    renderer_.set_lf_keeps_column(lf_keeps_column);
    s_.set_mode(mode);
  }

  void run(Reader& in) {
    resize(in);
    while (in.more()) {
      switch (in.byte() % 11) {
        case 0: text_run(in); break;
        case 1: blank_run(in); break;
        case 2: cells(in); break;
        case 3:
          s_.x = in.range(1, s_.cols);
          s_.y = in.range(1, kRows);
          continue;  // the one change that keeps only_cursor_
        case 4: s_.bells += in.range(1, 3); break;
        case 5:
          s_.set_mode(in.byte() & 1 ? 1 : 3);
          if (in.byte() & 1) {
            s_.current = in.byte();
            s_.clear();
          }
          break;
        case 6: resize(in); break;
        case 7:
          renderer_.repaint();
          scramble();
          break;
        case 8: frame(); continue;
        case 9: random_screen(in); break;
        case 10: random_changes(in); break;
      }
      only_cursor_ = false;
    }
    frame();
    if (!fits()) {
      set_size(s_.cols, kRows);
      frame();
    }
  }

 private:
  bool fits() const { return term_cols_ == 0 || (term_cols_ >= s_.cols && term_rows_ >= kRows); }

  void resize(Reader& in) {
    int cols = s_.cols, rows = kRows;
    switch (in.byte() % 4) {
      case 0: break;
      case 1:
        cols += in.range(0, 40);
        rows += in.range(0, 15);
        break;
      case 2:
        if (in.byte() & 1) {
          cols = in.range(1, s_.cols - 1);
          rows = in.range(1, 40);
        } else {
          cols = in.range(1, s_.cols + 20);
          rows = in.range(1, kRows - 1);
        }
        break;
      case 3: cols = rows = 0; break;
    }
    set_size(cols, rows);
  }

  void set_size(int cols, int rows) {
    term_cols_ = cols;
    term_rows_ = rows;
    only_cursor_ = false;
    renderer_.resize(cols, rows);
    // A terminal of unknown size is taken to be the screen's.
    vt_.resize(cols ? cols : s_.cols, rows ? rows : kRows);
    scramble();
  }

  // What a terminal may show after a resize, or after others wrote to it.
  void scramble() {
    vt_.feed("\x1b[0;41;93;5m\x1b[2J\x1b[H" + std::string(vt_.cols() * vt_.rows(), 'Z') +
             "\x1b[3;7H");
  }

  void put(int col, int row, uint8_t ch, uint8_t attr) {
    s_.ch[row - 1][col - 1] = ch;
    s_.attr[row - 1][col - 1] = attr;
  }

  void text_run(Reader& in) {
    int row = in.range(1, kRows), col = in.range(1, s_.cols);
    const uint8_t attr = in.byte();
    for (int len = in.range(1, 64); len > 0 && row <= kRows; --len) {
      put(col, row, in.byte(), attr);
      if (++col > s_.cols) {
        col = 1;
        ++row;
      }
    }
  }

  void blank_run(Reader& in) {
    static constexpr uint8_t kBlanks[] = {' ', 0, 255};
    const int row = in.range(1, kRows), col = in.range(1, s_.cols);
    const uint8_t attr = in.byte(), ch = kBlanks[in.byte() % 3];
    const int end = std::min(s_.cols, col + in.range(0, 79));
    for (int c = col; c <= end; ++c) put(c, row, ch, attr);
  }

  void cells(Reader& in) {
    for (int n = in.range(1, 16); n > 0; --n) {
      const int row = in.range(1, kRows), col = in.range(1, s_.cols);
      const uint8_t ch = in.byte();
      put(col, row, ch, in.byte());
    }
  }

  void random_cell(Rng& rng, int col, int row) {
    static constexpr uint8_t kBlanks[] = {' ', 0, 255};
    uint8_t ch = rng.byte();
    if (rng.below(3) == 0) ch = kBlanks[rng.below(3)];
    put(col, row, ch, rng.byte());
  }

  void random_blank_run(Rng& rng) {
    const int row = 1 + rng.below(kRows), col = 1 + rng.below(s_.cols);
    const uint8_t attr = rng.byte();
    for (int c = col, end = std::min(s_.cols, col + rng.below(31)); c <= end; ++c)
      put(c, row, ' ', attr);
  }

  static Rng seeded(Reader& in) {
    const uint32_t low = in.byte(), high = in.byte();
    return Rng{low | high << 8};
  }

  void random_screen(Reader& in) {
    Rng rng = seeded(in);
    s_.set_mode(rng.below(2) ? 1 : 3);
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= s_.cols; ++col) random_cell(rng, col, row);
    for (int i = 0; i < 10; ++i) random_blank_run(rng);
    s_.x = 1 + rng.below(s_.cols);
    s_.y = 1 + rng.below(kRows);
  }

  void random_changes(Reader& in) {
    Rng rng = seeded(in);
    const int n = rng.below(2) ? 1 + rng.below(5) : 50 + rng.below(351);
    for (int i = 0; i < n; ++i) random_cell(rng, 1 + rng.below(s_.cols), 1 + rng.below(kRows));
    for (int i = rng.below(4); i > 0; --i) random_blank_run(rng);
    // The bottom right corner leaves a terminal's cursor waiting to wrap.
    if (rng.below(4) == 0) random_cell(rng, s_.cols, kRows);
    s_.x = 1 + rng.below(s_.cols);
    s_.y = 1 + rng.below(kRows);
  }

  [[noreturn]] void fail(const std::string& what, std::string_view out) {
    static constexpr const char* kNames[] = {"ansi16", "ansi256", "truecolor"};
    std::fprintf(stderr,
                 "render_fuzz: %s\n  %s%s%s, terminal %dx%d, mode %d, cursor %d,%d\n"
                 "  sent: %s\n  terminal shows:\n%s",
                 what.c_str(), kNames[static_cast<int>(caps_.depth)], caps_.bce ? " bce" : "",
                 lf_keeps_column_ ? "" : " lf-returns", term_cols_, term_rows_, s_.mode, s_.x, s_.y,
                 visible(out).c_str(), vt_.dump().c_str());
    std::abort();
  }

  void feed_terminal(const std::string& out) {
    if (lf_keeps_column_) {
      vt_.feed(out);
      return;
    }
    // The terminal's output processing turns each line feed into CR LF.
    std::string translated;
    for (char c : out) translated += c == '\n' ? std::string("\r\n") : std::string(1, c);
    vt_.feed(translated);
  }

  void frame() {
    if (term_cols_ == 0 && vt_.cols() != s_.cols) vt_.resize(s_.cols, kRows);
    const pc::Screen before = s_;
    const bool bell = s_.bells > 0;
    const int bells_heard = vt_.bells();
    std::string out;
    renderer_.frame(s_, s_.take_bells(), out);
    if (!same_model(before, s_) || s_.bells != 0) fail("the frame changed the model", out);
    const std::string bad = stray(out, caps_.depth);
    if (!bad.empty()) fail("sent " + bad, out);
    const auto bels = std::count(out.begin(), out.end(), '\a');
    if (bels != (bell ? 1 : 0)) fail(std::to_string(bels) + " bells sent", out);
    if (only_cursor_ && fits() && !bell && !only_moves(out))
      fail("more than a cursor movement for a cursor move", out);
    feed_terminal(out);
    if (vt_.bells() != bells_heard + (bell ? 1 : 0)) fail("the terminal heard no bell", out);
    if (!vt_.cursor_visible()) fail("the cursor is hidden", out);
    const std::string wrong = fits() ? shows_model() : shows_notice();
    if (!wrong.empty()) fail(wrong, out);

    std::string again;
    renderer_.frame(s_, s_.take_bells(), again);
    if (!again.empty()) fail("an unchanged model sent again", again);
    only_cursor_ = true;
  }

  std::string shows_model() const {
    for (int row = 1; row <= vt_.rows(); ++row) {
      for (int col = 1; col <= vt_.cols(); ++col) {
        const Cell got = vt_.cell(col, row);
        auto at = [&] { return std::to_string(col) + "," + std::to_string(row) + ": "; };
        if (col > s_.cols || row > kRows) {
          if (got.ch != U' ' || got.bg != -1) return at() + "beyond the screen, " + show(got);
          continue;
        }
        const uint8_t ch = s_.ch[row - 1][col - 1], attr = s_.attr[row - 1][col - 1];
        const int bg = (attr >> 4) & 7;
        if (is_blank(ch) ? got.ch != U' ' || got.bg != bg
                         : got.ch != pc::cp437_to_unicode(ch) || got.fg != (attr & 15) ||
                               got.bg != bg || got.blink != (attr >> 7) || got.bold)
          return at() + "byte " + std::to_string(ch) + " attr " + std::to_string(attr) + " shows " +
                 show(got);
      }
    }
    if (vt_.cursor_col() != s_.x || vt_.cursor_row() != s_.y)
      return "the cursor stands at " + std::to_string(vt_.cursor_col()) + "," +
             std::to_string(vt_.cursor_row());
    return "";
  }

  // The notice from the top left, wrapped where the terminal is narrower,
  // and nothing else, all in the default colours.
  std::string shows_notice() const {
    const std::u32string want = testkit::utf8_to_u32("Ventana peque\u00f1a: ampl\u00edela a " +
                                                     std::to_string(s_.cols) + " x 25");
    std::u32string all;
    for (int row = 1; row <= vt_.rows(); ++row) {
      all += vt_.row_u32(row);
      for (int col = 1; col <= vt_.cols(); ++col)
        if (vt_.cell(col, row).bg != -1) return "a coloured cell beside the notice";
    }
    if (want.size() > all.size()) return "";  // scrolled off a tiny terminal
    if (all.substr(0, want.size()) != want) return "no notice";
    if (all.find_first_not_of(U' ', want.size()) != std::u32string::npos)
      return "more than the notice";
    return "";
  }

  pc::TermCaps caps_;
  bool lf_keeps_column_;
  pc::Renderer renderer_;
  pc::Screen s_;
  VtermScreen vt_;
  int term_cols_ = 0, term_rows_ = 0;  // 0: unknown
  bool only_cursor_ = false;           // nothing but the cursor moved since the last frame
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t terminal = in.byte();
  static constexpr ColourDepth kDepths[] = {ColourDepth::ansi16, ColourDepth::ansi256,
                                            ColourDepth::truecolor};
  const pc::TermCaps caps{kDepths[(terminal & 3) % 3], (terminal & 4) == 0};
  Session session(caps, (terminal & 8) == 0, terminal & 16 ? 1 : 3);
  session.run(in);
  return 0;
}
