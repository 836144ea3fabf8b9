// Thousands of drills in one run of the program on the model, with right and
// wrong answers typed at random, every field's marking checked against the
// level lists as soon as it is marked.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/programa.h"
#include "testkit/key_codes.h"
#include "testkit/script_host.h"
#include "verbs/levels.h"

namespace {

using testkit::row_bytes;

class LongRun {
 public:
  explicit LongRun(int drills) : drills_left_(drills) {}

  void on_key_wanted(testkit::ScriptHost& h, const pc::Screen& s) {
    if (s.mode == 1) return choose_level(h);
    if (s.x == 40 && s.y == 24) {  // a drill has ended
      check_last_field(s);
      check_count(s);
      return between_drills(h);
    }
    ASSERT_EQ((s.x - 1) % 20, 0) << "col " << s.x;
    ASSERT_EQ(s.y % 2, 0) << "row " << s.y;
    const int question = (s.y - 2) / 2, column = (s.x - 1) / 20;
    if (question != question_) {
      if (question_ >= 0) check_last_field(s);
      start_question(s, question);
    } else {
      check_last_field(s);
    }
    answer(h, column);
  }

  int drills_done = 0;
  long fields_checked = 0;
  long misjudged = 0;

 private:
  void choose_level(testkit::ScriptHost& h) {
    std::string keys = noise(" 0589xq\r\x1b");
    keys += static_cast<char>('1' + rng_() % 4);
    h.type(keys);
    question_ = -1;
  }

  void between_drills(testkit::ScriptHost& h) {
    ++drills_done;
    question_ = -1;
    errors_ = 0;
    if (--drills_left_ == 0) return h.type(noise("xz1 \r") + (rng_() % 2 ? "F" : "f"));
    h.type(noise("xz19 \r\x1b\x03") + (rng_() % 3 == 0 ? (rng_() % 2 ? "M" : "m") : "C"));
  }

  // The verbs whose form in `column` is the text shown; more than one only
  // for a meaning that two verbs share.
  void start_question(const pc::Screen& s, int question) {
    question_ = question;
    const int row = 2 * question + 2;
    shown_ = -1;
    for (int c = 0; c < 4; ++c)
      if (s.attr[row - 1][20 * c] == 0x5F) shown_ = c;
    ASSERT_GE(shown_, 0) << "no shown form on row " << row;
    std::string text = row_bytes(s, row, 1 + 20 * shown_, 20);
    text.erase(text.find_last_not_of(' ') + 1);
    candidates_.clear();
    for (int v = 0; v < filas; ++v)
      if (text == ingles[4 * v + shown_]) candidates_.push_back(v);
    ASSERT_FALSE(candidates_.empty()) << "shown form " << text << " is no form of the level";
    typed_.assign(4, std::string());
    asked_.assign(4, false);
  }

  void answer(testkit::ScriptHost& h, int column) {
    ASSERT_NE(column, shown_);
    const std::string right = ingles[4 * candidates_[0] + column];
    std::string typed, keys;
    switch (rng_() % 6) {
      case 0:
      case 1:
      case 2: typed = keys = right; break;
      case 3:  // right, after erasing a slip with Backspace or Left arrow
        typed = right;
        keys = right.substr(0, right.size() / 2) + "q" +
               (rng_() % 2 ? "\b" : testkit::script(pc::NamedKey::kLeft)) +
               right.substr(right.size() / 2);
        break;
      case 4:  // one letter off, or in capitals
        typed = right;
        if (char& ch = typed[rng_() % typed.size()]; rng_() % 2 && ch >= 'a' && ch <= 'z')
          ch = static_cast<char>(ch - 'a' + 'A');
        else
          ch = 'q';
        keys = typed;
        break;
      default:  // random text of up to 20 letters and blanks
        for (size_t n = rng_() % 21; n > 0; --n)
          typed += "abcdefghijklmnopqrstuvwxyz  "[rng_() % 28];
        keys = typed;
    }
    typed_[column] = typed;
    asked_[column] = true;
    column_ = column;
    h.type(keys + "\r");
  }

  // The field just marked: its echo is what was typed, and under it stands
  // the drawn verb's form exactly when the answer differs from it.
  void check_last_field(const pc::Screen& s) {
    if (question_ < 0 || column_ < 0) return;
    const int row = 2 * question_ + 2, col = 1 + 20 * column_;
    const std::string& typed = typed_[column_];
    ++fields_checked;
    EXPECT_EQ(row_bytes(s, row, col, typed.size()), typed) << "keys lost or misplaced";
    std::string shown = row_bytes(s, row + 1, col, 20);
    shown.erase(shown.find_last_not_of(' ') + 1);
    corrections_[column_] = shown;
    if (!shown.empty()) {
      EXPECT_EQ(s.attr[row][col - 1], 0xCA);
    }
    // Once a question's three fields are marked, one candidate verb must
    // explain every mark: no correction where the answer was its form, its
    // form under every other answer.
    int marked = 0;
    for (int c = 0; c < 4; ++c) marked += asked_[c];
    if (marked == 3 && column_ == last_asked()) {
      bool explained = false;
      int wrong = 0;
      for (int v : candidates_) {
        bool all = true;
        int w = 0;
        for (int c = 0; c < 4; ++c) {
          if (!asked_[c]) continue;
          const bool right = typed_[c] == ingles[4 * v + c];
          w += !right;
          all = all && corrections_[c] == (right ? "" : ingles[4 * v + c]);
        }
        if (all) {
          explained = true;
          wrong = w;
          break;
        }
      }
      if (!explained) {
        ++misjudged;
        ADD_FAILURE() << "question " << question_ << " marked against no verb of the level";
      }
      errors_ += wrong;
      column_ = -1;
    }
  }

  int last_asked() const {
    for (int c = 3; c >= 0; --c)
      if (asked_[c]) return c;
    return -1;
  }

  void check_count(const pc::Screen& s) {
    EXPECT_EQ(row_bytes(s, 23, 35, 12), "Fallos = " + std::to_string(errors_) +
                                            std::string(3 - std::to_string(errors_).size(), ' '));
  }

  std::string noise(const char* keys) {
    std::string out;
    for (size_t n = rng_() % 3; n > 0; --n) out += keys[rng_() % std::strlen(keys)];
    return out;
  }

  std::mt19937 rng_{20261223};
  int drills_left_;
  int question_ = -1, shown_ = -1, column_ = -1, errors_ = 0;
  std::vector<int> candidates_;
  std::vector<std::string> typed_{4}, corrections_{4};
  std::vector<bool> asked_ = std::vector<bool>(4);
};

TEST(LongRun, ThousandsOfDrillsMarkedWithoutAFault) {
  testkit::Fresh f;
  testkit::fake_clock(0, 1);  // a second later at every reading
  LongRun run(10000);
  f.host.on_empty = [&](testkit::ScriptHost& h, const pc::Screen& s) { run.on_key_wanted(h, s); };
  EXPECT_EQ(testkit::run(programa), testkit::ended(0));
  EXPECT_EQ(run.drills_done, 10000);
  EXPECT_EQ(run.fields_checked, 10000L * 30);
  EXPECT_EQ(run.misjudged, 0);
  EXPECT_EQ(f.host.pending(), 0u);
  std::printf("%d drills, %ld answers checked, %ld misjudged\n", run.drills_done,
              run.fields_checked, run.misjudged);
}

}  // namespace
