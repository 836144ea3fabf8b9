// What each screen costs in bytes on an 80 x 25 xterm. The program sends one
// frame each time it waits for a key, so running the screens on the model
// with the renderer behind a scripted host gives exactly the bytes that the
// real program writes. The limits are budgets (testkit/budgets.h, which the
// benchmark shows too): a change that sends more fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/programa.h"
#include "hosts/terminal/render.h"
#include "testkit/budgets.h"
#include "testkit/pty_session.h"
#include "testkit/script_host.h"
#include "testkit/vterm_screen.h"

namespace {

// Renders a frame at every wait, as the terminal host does, and keeps the
// bytes of each frame; the ending is a frame of its own.
class RenderingHost : public testkit::ScriptHost {
 public:
  explicit RenderingHost(pc::TermCaps caps) : renderer(caps) { renderer.resize(80, 25); }
  pc::Key wait_key(pc::Screen& s) override {
    std::string out;
    renderer.frame(s, s.take_bells(), out);
    frames.push_back(out);
    return ScriptHost::wait_key(s);
  }
  [[noreturn]] void quit(int status) override {
    frames.push_back(pc::Renderer::kEnding.text);
    ScriptHost::quit(status);
  }
  pc::Renderer renderer;
  std::vector<std::string> frames;
};

struct Costs {
  size_t menu, drill_setup, echo, correction, empty_answers, ending;
  std::string echo_bytes;
};

Costs measure(const char* term, const char* colorterm) {
  testkit::Fresh f;
  RenderingHost host(pc::caps_from_env(term, colorterm));
  pc::set_host(&host);
  testkit::fake_clock(77);
  // Level 2 with this clock first shows "rung" and asks the infinitive:
  // "r" is one echoed key, Enter on "rx" a wrong answer and its correction.
  host.type("2rx\r");
  host.type(std::string(29, '\r'));
  host.type("F");
  testkit::run(programa);
  pc::set_host(nullptr);
  const auto& fr = host.frames;
  // Frames: menu, drill waiting in its first field, "r", "x", the second
  // field after the correction, 29 more fields and the final screen, ending.
  EXPECT_EQ(fr.size(), 35u);
  Costs c{};
  if (fr.size() != 35u) return c;
  c.menu = fr[0].size();
  c.drill_setup = fr[1].size();
  c.echo = fr[2].size();
  c.echo_bytes = fr[2];
  c.correction = fr[4].size();
  for (size_t i = 4; i < 34; ++i) c.empty_answers += fr[i].size();
  c.ending = fr[34].size();
  return c;
}

TEST(Budget, BytesPerScreenOnAnXterm) {
  struct Case {
    const char* term;
    const char* colorterm;
  } cases[] = {{"xterm", nullptr}, {"xterm-256color", nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.term);
    Costs c = measure(k.term, k.colorterm);
    RecordProperty(std::string(k.term) + "_menu", static_cast<int>(c.menu));
    EXPECT_LE(c.menu, testkit::budget::kMenu);
    EXPECT_LE(c.drill_setup, testkit::budget::kDrillSetup);
    EXPECT_LE(c.correction, testkit::budget::kCorrection);
    EXPECT_LE(c.empty_answers, testkit::budget::kEmptyAnswers);
    EXPECT_LE(c.ending, testkit::budget::kEnding);
    ASSERT_FALSE(c.echo_bytes.empty());
    EXPECT_EQ(c.echo_bytes.back(), 'r');
    EXPECT_TRUE(testkit::budget::char_and_one_sgr(c.echo_bytes, 'r'))
        << testing::PrintToString(c.echo_bytes);
    std::printf(
        "%s: menu %zu, drill set-up %zu, echo %zu, correction %zu, "
        "thirty answers %zu, ending %zu\n",
        k.term, c.menu, c.drill_setup, c.echo, c.correction, c.empty_answers, c.ending);
  }
}

TEST(Budget, TheProgramSendsWhatTheModelCosts) {
  // The real program on a pseudo-terminal sends, up to the menu's wait and
  // from F to its end, exactly the frames measured on the model above.
  Costs model = measure("xterm-256color", nullptr);
  testkit::PtyOptions o;
  o.colorterm = "";
  testkit::PtySession p(o);
  ASSERT_TRUE(p.wait_until([](const testkit::VtermScreen& s) {
    return s.cursor_col() == 20 && s.cursor_row() == 23 &&
           s.row_text(22).find("Elige") != std::string::npos;
  }));
  p.settle(100);
  EXPECT_EQ(p.bytes_seen(), model.menu);
  const size_t mark = p.bytes_seen();
  p.send("F");
  ASSERT_TRUE(p.wait_exit().has_value());
  EXPECT_EQ(p.bytes_seen() - mark, model.ending);
}

}  // namespace
