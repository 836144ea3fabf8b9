// What the end-to-end tests share: the screen model run in this process with
// the keys the real program got, and the comparison of the terminal's
// picture with it; the program's exit and the terminal it leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "console/cells.h"
#include "console/cp437.h"
#include "control/programa.h"
#include "screens/chance.h"
#include "testkit/pty_session.h"
#include "testkit/script_host.h"
#include "testkit/vterm_screen.h"

namespace testkit {

inline constexpr int kBlue = 1, kGreen = 2, kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7;
inline constexpr int kLightGreen = 10, kWhite = 15;

// ---- The model -----------------------------------------------------------

// The model screen once the program has taken `codes` (PC key codes, as the
// terminal's keys become them) and waits for the next key; every drill on
// the way is seeded as if the clock read `seconds`.
inline pc::Screen model_after(std::string_view codes, long seconds = 0) {
  Fresh f;
  fake_clock(seconds);
  f.run(codes);
  return f.screen();
}

// ---- Comparing the terminal with the model -------------------------------

using pc::is_blank;

inline std::string describe(const Cell& c) {
  return "'" + u32_to_utf8(std::u32string(1, c.ch)) + "' " + std::to_string(c.fg) + "/" +
         std::to_string(c.bg) + (c.blink ? " blink" : "") + (c.bold ? " bold" : "");
}

// How closely a terminal must show the model.
enum class Tolerance {
  // Every cell exactly: the POSIX host.
  kExact,
  // What Wine's console makes of the Windows host's cells: it writes
  // attribute 7 (light grey on black) as the terminal's default colours
  // and may leave the previous background after a coloured cell, so those
  // cells are compared by character alone; the program blinks by itself,
  // so a blinking character may be in its hidden phase and never carries
  // the blink attribute.
  kWine,
};

// The terminal shows `model`: the same characters in the same colours and
// blink, blanks compared by their background alone (that is all a blank
// shows), every cell beyond the model blank in the terminal's own colours,
// and the cursor visible where the model has it.
inline testing::AssertionResult shows(const VtermScreen& term, const pc::Screen& model,
                                      Tolerance tolerance = Tolerance::kExact) {
  if (term.cols() < model.cols || term.rows() < pc::Screen::kRows)
    return testing::AssertionFailure() << "terminal smaller than the screen";
  const bool wine = tolerance == Tolerance::kWine;
  int wrong = 0;
  std::string list;
  for (int row = 1; row <= term.rows(); ++row) {
    for (int col = 1; col <= term.cols(); ++col) {
      const Cell got = term.cell(col, row);
      const bool inside = row <= pc::Screen::kRows && col <= model.cols;
      std::string want;
      if (wine) {
        const uint8_t ch = inside ? model.ch[row - 1][col - 1] : ' ';
        const uint8_t attr = inside ? model.attr[row - 1][col - 1] : 0x07;
        const char32_t want_ch = is_blank(ch) ? U' ' : pc::cp437_to_unicode(ch);
        const int fg = got.fg < 0 ? 7 : got.fg, bg = got.bg < 0 ? 0 : got.bg;
        bool right = got.ch == want_ch || ((attr & 0x80) && got.ch == U' ');
        if (attr != 0x07) right = right && bg == ((attr >> 4) & 7);
        if (attr != 0x07 && got.ch != U' ') right = right && fg == (attr & 15);
        right = right && !got.blink;
        if (!right) want = describe(Cell{want_ch, attr & 15, (attr >> 4) & 7, false, false});
      } else if (inside) {
        const uint8_t ch = model.ch[row - 1][col - 1], attr = model.attr[row - 1][col - 1];
        const int fg = attr & 15, bg = (attr >> 4) & 7;
        const bool blink = (attr & 128) != 0;
        if (is_blank(ch)) {
          if (got.ch != U' ' || got.bg != bg) want = "blank on " + std::to_string(bg);
        } else if (got.ch != pc::cp437_to_unicode(ch) || got.fg != fg || got.bg != bg ||
                   got.blink != blink || got.bold) {
          want = describe(Cell{pc::cp437_to_unicode(ch), fg, bg, blink, false});
        }
      } else if (got.ch != U' ' || got.bg != -1) {
        want = "blank in the default colours";
      }
      if (want.empty()) continue;
      if (++wrong <= 8)
        list += "  (" + std::to_string(col) + "," + std::to_string(row) + "): want " + want +
                ", got " + describe(got) + "\n";
    }
  }
  if (term.cursor_col() != model.x || term.cursor_row() != model.y || !term.cursor_visible()) {
    ++wrong;
    list += "  cursor at (" + std::to_string(term.cursor_col()) + "," +
            std::to_string(term.cursor_row()) + (term.cursor_visible() ? "" : ", hidden") +
            "), want (" + std::to_string(model.x) + "," + std::to_string(model.y) + ")\n";
  }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong << " differences from the model:\n"
                                     << list << term.dump();
}

// Output comes when it comes: wait (only long enough to catch a hang) for the
// terminal to show the model, then say how it differs.
inline testing::AssertionResult comes_to_show(PtySession& p, const pc::Screen& model,
                                              Tolerance tolerance = Tolerance::kExact,
                                              int timeout_ms = PtySession::kDefaultWaitMs) {
  p.wait_until([&](const VtermScreen& s) { return static_cast<bool>(shows(s, model, tolerance)); },
               timeout_ms);
  return shows(p.screen(), model, tolerance);
}

// A drill seeds itself from the clock, which the test cannot set for the
// program, so the model is tried with every second from `since` (read before
// the key that started the drill) to now. `seed` gets the second that fits.
inline testing::AssertionResult comes_to_show_drill(PtySession& p, std::string_view codes,
                                                    long since, long* seed = nullptr,
                                                    Tolerance tolerance = Tolerance::kExact,
                                                    int timeout_ms = PtySession::kDefaultWaitMs) {
  testing::AssertionResult last = testing::AssertionFailure() << "no second tried";
  p.wait_until(
      [&](const VtermScreen& s) {
        for (long t = since; t <= static_cast<long>(std::time(nullptr)); ++t) {
          last = shows(s, model_after(codes, t), tolerance);
          if (last) {
            if (seed) *seed = t;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return last;
}

// ---- Reading the drill off the terminal ----------------------------------

// The form column (0 to 3) whose block on `row` starts with the shown form,
// white on magenta; -1 while there is none.
inline int shown_column(const VtermScreen& s, int row) {
  for (int c = 0; c < 4; ++c)
    if (s.cell(1 + 20 * c, row).bg == kMagenta && s.cell(1 + 20 * c, row).ch != U' ') return c;
  return -1;
}

inline bool question_waits(const VtermScreen& s, int question) {
  const int row = 2 * question + 2;
  return shown_column(s, row) >= 0 && s.cursor_row() == row;
}

// The first answer field of a question is the leftmost block not shown.
inline int first_field_col(int shown) {
  return shown == 0 ? 21 : 1;
}

inline std::optional<int> error_count(const VtermScreen& s) {
  const std::string line = s.row_text(23);
  if (line.compare(34, 9, "Fallos = ") != 0) return std::nullopt;
  return std::stoi(line.substr(43));
}

// Every answer left empty: all thirty are wrong.
inline const std::string kEmptyAnswers(30, '\r');

inline void wait_for_final_screen(PtySession& p) {
  ASSERT_TRUE(p.wait_text(73, 25, "F = Fin")) << p.screen().dump();
  ASSERT_TRUE(p.wait_text(2, 25, "M = Menú")) << p.screen().dump();
  ASSERT_TRUE(p.wait_text(25, 25, "C = Continuar con el mismo nivel")) << p.screen().dump();
}

// ---- The terminal around the program -------------------------------------

inline testing::AssertionResult exited_with(std::optional<int> status, int code) {
  if (!status) return testing::AssertionFailure() << "still running";
  if (!WIFEXITED(*status)) return testing::AssertionFailure() << "raw wait status " << *status;
  if (WEXITSTATUS(*status) != code)
    return testing::AssertionFailure() << "exit status " << WEXITSTATUS(*status);
  return testing::AssertionSuccess();
}

// The modes a shell needs back: echo, line editing, signals from keys, CR
// read as NL, NL written as CR NL.
inline testing::AssertionResult cooked_again(const termios& t) {
  const termios want = PtySession::cooked_termios();
  const tcflag_t lflags = ECHO | ICANON | ISIG;
  if ((t.c_lflag & lflags) == (want.c_lflag & lflags) &&
      (t.c_iflag & ICRNL) == (want.c_iflag & ICRNL) &&
      (t.c_oflag & OPOST) == (want.c_oflag & OPOST))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hex << "c_lflag " << t.c_lflag << " c_iflag "
                                     << t.c_iflag << " c_oflag " << t.c_oflag;
}

inline testing::AssertionResult in_raw_mode(const termios& t) {
  if ((t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_iflag & ICRNL) == 0 &&
      (t.c_oflag & OPOST) == 0)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hex << "c_lflag " << t.c_lflag << " c_iflag "
                                     << t.c_iflag << " c_oflag " << t.c_oflag;
}

// The whole terminal blank in its own colours, the cursor at the top left.
inline testing::AssertionResult cleared(const VtermScreen& s) {
  for (int row = 1; row <= s.rows(); ++row)
    for (int col = 1; col <= s.cols(); ++col)
      if (s.cell(col, row).ch != U' ' || s.cell(col, row).bg != -1)
        return testing::AssertionFailure()
               << "left at (" << col << "," << row << "): " << describe(s.cell(col, row)) << "\n"
               << s.dump();
  if (s.cursor_col() != 1 || s.cursor_row() != 1)
    return testing::AssertionFailure()
           << "cursor at (" << s.cursor_col() << "," << s.cursor_row() << ")";
  return testing::AssertionSuccess();
}

// What the shell finds after the program: status 0, an empty terminal in its
// own colours, the cursor visible at the top left, the pen reset (text
// written next shows in the default colours, not blinking) and the modes
// put back.
inline testing::AssertionResult ended_and_restored(const PtySession& p, std::optional<int> status) {
  testing::AssertionResult exit = exited_with(status, 0);
  if (!exit) return exit;
  const VtermScreen& s = p.screen();
  if (testing::AssertionResult clear = cleared(s); !clear) return clear;
  if (!s.cursor_visible()) return testing::AssertionFailure() << "cursor hidden";
  VtermScreen replay(s.cols(), s.rows());
  replay.feed(p.output_since(0));
  replay.feed("$");
  const Cell prompt = replay.cell(1, 1);
  if (prompt.fg != -1 || prompt.bg != -1 || prompt.blink || prompt.bold)
    return testing::AssertionFailure() << "the next text shows as " << describe(prompt);
  return cooked_again(p.termios_now());
}

}  // namespace testkit
