// The whole program on the screen model, driven by arbitrary key codes.
//
// Input: two bytes for the clock (so the drills are known), then one PC key
// code per byte. The host follows the key rules itself, apart from the
// program, and checks before every key it hands over:
//  - the mode is the one its screen needs (menu 40 x 25, drill 80 x 25) and
//    the cursor lies on the screen; a drill runs on the level last chosen;
//  - on the menu and after a drill, a key without effect changes nothing;
//  - each answer starts in its field (question row, column 1, 21, 41 or 61,
//    left to right in a question), and the cursor then stands where the echo
//    and erasing of the keys taken so far leave it, so no answer grows past
//    27 characters and no key is lost or taken twice;
//  - after each answer: a correction under it exactly when it is wrong (an
//    empty or over-long answer always is; a right one equals a stored form
//    of its column, a correction is one and differs from the answer);
//  - after a drill, "Fallos = N" with N the corrections printed (0 to 30);
//  - the program ends, with status 0 and a blank light grey screen, exactly
//    after an F on the menu or after a drill, and never otherwise.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "control/programa.h"
#include "screens/chance.h"
#include "testkit/script_host.h"
#include "verbs/levels.h"

namespace {

constexpr uint8_t kEcho = 0x6F;        // white on brown
constexpr uint8_t kCorrection = 0xCA;  // blinking light green on red
constexpr uint8_t kCount = 0xDF;       // blinking white on magenta
constexpr int kMaxTyped = 27;
constexpr int kAnswers = 30;

size_t g_key = 0;  // keys handed over so far, for the report

[[noreturn]] void fail(const char* what, const pc::Screen& s) {
  std::fprintf(stderr, "program_fuzz: %s\n  after %zu keys; mode %d, cursor %d,%d\n", what, g_key,
               s.mode, s.x, s.y);
  for (int row = 0; row < pc::Screen::kRows; ++row) {
    std::string line(reinterpret_cast<const char*>(s.ch[row]), s.cols);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '.';
    std::fprintf(stderr, "  |%s|\n", line.c_str());
  }
  std::abort();
}

void check(bool ok, const char* what, const pc::Screen& s) {
  if (!ok) fail(what, s);
}

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

// Where the PC's writing rules leave the cursor: the answer's echo followed
// independently of the program's console.
struct Cursor {
  int x = 1, y = 1;
  int wrote_x = 0, wrote_y = 0;  // the last cell written, 0 for none or scrolled away
  uint8_t wrote = 0;

  void put(uint8_t b) {
    switch (b) {
      case 7: return;
      case 8:
        if (x > 1) --x;
        return;
      case 13: x = 1; return;
      case 10: down(); return;
      default: break;
    }
    wrote_x = x;
    wrote_y = y;
    wrote = b;
    if (++x <= 80) return;
    x = 1;
    down();
  }
  void down() {
    if (y < pc::Screen::kRows) {
      ++y;
    } else {
      wrote_x = 0;
    }
  }
};

bool same_picture(const pc::Screen& a, const pc::Screen& b) {
  return a.mode == b.mode && std::memcmp(a.ch, b.ch, sizeof a.ch) == 0 &&
         std::memcmp(a.attr, b.attr, sizeof a.attr) == 0 && a.x == b.x && a.y == b.y;
}

// Whether `text` is the stored form of some verb of the loaded level in
// form column `column`.
bool is_stored_form(const std::string& text, int column) {
  for (int v = 0; v < filas; ++v)
    if (ingles[4 * v + column] && text == ingles[4 * v + column]) return true;
  return false;
}

size_t longest_form() {
  size_t n = 0;
  for (int i = 0; i < 4 * filas; ++i)
    if (ingles[i]) n = std::max(n, std::strlen(ingles[i]));
  return n;
}

// What the program must be doing, from the keys alone.
class Expect {
 public:
  void before_key(const pc::Screen& s) {
    check(where_ != Where::ended, "a key was read after the key that ends the program", s);
    check((s.mode == 1 && s.cols == 40) || (s.mode == 3 && s.cols == 80), "mode and width differ",
          s);
    check(s.x >= 1 && s.x <= s.cols && s.y >= 1 && s.y <= pc::Screen::kRows,
          "cursor off the screen", s);
    switch (where_) {
      case Where::menu: menu(s); break;
      case Where::drill: drill(s); break;
      case Where::between: between(s); break;
      case Where::ended: break;
    }
  }

  // A whole key, as the program's getch() gives out its codes: an extended
  // key's prefix, then its second code.
  void after_key(pc::Key key) {
    if (key.extended) after_code(pc::code::kExtended);
    after_code(key.code);
  }

  // One code, as getch() gives it.
  void after_code(uint8_t key) {
    const int upper = static_cast<char>(pc::toupper(key));
    switch (where_) {
      case Where::menu:
        if (upper >= '1' && upper <= '4') {
          level_ = upper - '1';
          start_drill();
        }
        if (upper == 'F') where_ = Where::ended;
        break;
      case Where::between:
        if (upper == 'M') start_menu();
        if (upper == 'C') start_drill();
        if (upper == 'F') where_ = Where::ended;
        break;
      case Where::drill: answer_key(key); break;
      case Where::ended: break;
    }
  }

  void on_quit(const pc::Screen& s, int status) {
    check(where_ == Where::ended, "the program ended without F", s);
    check(status == 0, "the program ended with a status other than 0", s);
    check(s.mode == 3 && s.cols == 80 && s.x == 1 && s.y == 1, "ended not at 1,1 in 80 x 25", s);
    for (int r = 0; r < pc::Screen::kRows; ++r)
      for (int c = 0; c < s.cols; ++c)
        check(s.ch[r][c] == ' ' && s.attr[r][c] == 0x07, "ended on a screen not blank grey", s);
  }

 private:
  enum class Where { menu, drill, between, ended };

  void start_menu() {
    where_ = Where::menu;
    first_wait_ = true;
  }
  void start_drill() {
    where_ = Where::drill;
    answers_ = 0;
    errors_ = 0;
    first_wait_ = true;
    marking_ = false;
    new_answer();
  }
  void new_answer() {
    typed_.clear();
    second_ = false;
    answer_started_ = false;
  }

  void menu(const pc::Screen& s) {
    check(s.mode == 1, "the menu is not in 40 columns", s);
    if (first_wait_) {
      check(s.x == 20 && s.y == 23, "the menu waits with the cursor away from 20,23", s);
      shown_ = s;
      first_wait_ = false;
    }
    check(same_picture(s, shown_), "a key without effect changed the menu", s);
  }

  void drill(const pc::Screen& s) {
    check(s.mode == 3, "a drill is not in 80 columns", s);
    if (first_wait_) {
      // The level chosen on the menu, or kept by C, is loaded and labelled.
      check(std::strcmp(nivel, etiquetas[level_]) == 0 && filas > 0, "the wrong level is loaded",
            s);
      check(std::memcmp(&s.ch[23][32], nivel, std::strlen(nivel)) == 0, "no level label", s);
      first_wait_ = false;
    }
    if (marking_) mark(s);
    if (!answer_started_) {
      const int question = answers_ / 3;
      check(s.y == 2 * question + 2, "an answer starts off its question row", s);
      check(s.x == 1 || s.x == 21 || s.x == 41 || s.x == 61, "an answer starts off a field", s);
      check(answers_ % 3 == 0 || s.x > field_x_, "the fields of a question go back left", s);
      field_x_ = s.x;
      field_y_ = s.y;
      cursor_ = Cursor{s.x, s.y};
      answer_started_ = true;
    }
    check(s.x == cursor_.x && s.y == cursor_.y, "the cursor is not where the echo leaves it", s);
    if (cursor_.wrote_x) {
      const int r = cursor_.wrote_y - 1, c = cursor_.wrote_x - 1;
      check(s.ch[r][c] == cursor_.wrote && s.attr[r][c] == kEcho, "the echo is not on the screen",
            s);
    }
  }

  void between(const pc::Screen& s) {
    check(s.mode == 3, "a finished drill is not in 80 columns", s);
    if (first_wait_) {
      if (marking_) mark(s);
      check(s.x == 40 && s.y == 24, "a finished drill waits with the cursor away from 40,24", s);
      // Compared whole: cells after it may hold digits that an answer with
      // line feeds in it left on this row.
      const std::string want = "Fallos = " + std::to_string(errors_);
      check(errors_ <= kAnswers, "more corrections than answers", s);
      for (size_t i = 0; i < want.size(); ++i)
        check(s.ch[22][34 + i] == static_cast<uint8_t>(want[i]) && s.attr[22][34 + i] == kCount,
              "no \"Fallos = N\" with N the corrections printed", s);
      shown_ = s;
      first_wait_ = false;
    }
    check(same_picture(s, shown_), "a key without effect changed the finished drill", s);
  }

  // The answer just ended is corrected under its field exactly when wrong.
  void mark(const pc::Screen& s) {
    marking_ = false;
    const int row = marked_y_, col = marked_x_ - 1;  // the correction row, 0-based column
    const int column = col / 20;
    const bool corrected = s.attr[row][col] == kCorrection && !is_blank(s.ch[row][col]);
    if (marked_.empty() || marked_.size() > longest_form())
      check(corrected, "an empty or over-long answer was not corrected", s);
    if (!corrected) {
      check(is_stored_form(marked_, column), "an answer taken as right is no stored form", s);
      return;
    }
    ++errors_;
    std::string correction;
    for (int c = col; c < 80 && c < col + 20 && s.attr[row][c] == kCorrection; ++c)
      correction += static_cast<char>(s.ch[row][c]);
    check(is_stored_form(correction, column), "a correction is no stored form of its column", s);
    check(correction != marked_, "a right answer was corrected", s);
  }

  void answer_key(uint8_t key) {
    if (second_) {
      second_ = false;
      if (key == 75) erase();  // Left arrow; other extended keys do nothing
      return;
    }
    if (key == 13) {
      marked_ = typed_;
      marked_x_ = field_x_;
      marked_y_ = field_y_;  // the row under the field, 0-based
      marking_ = true;
      new_answer();
      if (++answers_ == kAnswers) {
        where_ = Where::between;
        first_wait_ = true;
      }
      return;
    }
    if (key == 8) {
      erase();
    } else if (key == 0) {
      second_ = true;
    } else if (static_cast<int>(typed_.size()) < kMaxTyped) {
      typed_ += static_cast<char>(key);
      cursor_.put(key);
    }
  }

  void erase() {
    if (typed_.empty()) return;
    typed_.pop_back();
    cursor_.put(8);
    cursor_.put(' ');
    cursor_.put(8);
  }

  Where where_ = Where::menu;
  bool first_wait_ = true;
  int level_ = 0;     // 0 to 3, the level last chosen on the menu
  pc::Screen shown_;  // the picture that keys without effect must keep

  int answers_ = 0;  // answers ended in this drill
  int errors_ = 0;   // corrections seen in this drill
  std::string typed_;
  bool second_ = false;  // the next code is an extended key's second code
  bool answer_started_ = false;
  int field_x_ = 0, field_y_ = 0;
  Cursor cursor_;

  bool marking_ = false;  // an answer ended; its correction is checked next
  std::string marked_;
  int marked_x_ = 0, marked_y_ = 0;
};

class CheckedHost : public testkit::ScriptHost {
 public:
  pc::Key wait_key(pc::Screen& screen) override {
    expect.before_key(screen);
    const pc::Key key = ScriptHost::wait_key(screen);
    ++g_key;
    expect.after_key(key);
    return key;
  }
  [[noreturn]] void quit(int status) override {
    expect.on_quit(pc::screen(), status);
    throw testkit::Ended{status};
  }

  Expect expect;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  g_key = 0;

  // A fresh program: blank model, no level loaded.
  testkit::reset_program();
  testkit::fake_clock(1700000000L + (data[0] | data[1] << 8));
  CheckedHost host;
  host.type(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  pc::set_host(&host);
  testkit::run(programa);
  pc::set_host(nullptr);
  chance::set_clock(nullptr);
  return 0;
}
