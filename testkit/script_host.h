// A host for running screens on the model alone: keys come from a script,
// and the program's end is an exception the test can catch.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/host.h"
#include "control/programa.h"
#include "screens/chance.h"
#include "verbs/levels.h"

namespace testkit {

struct Ended {
  int status;
};
struct OutOfKeys {};

class ScriptHost : public pc::Host {
 public:
  // The key codes as the PC reads them: each byte one code, and "\0K" the
  // extended key whose second code is K.
  void type(std::string_view codes) {
    for (char c : codes) codes_.push_back(static_cast<uint8_t>(c));
  }
  // Called when the script runs dry, to type more from what the screen shows.
  std::function<void(ScriptHost&, const pc::Screen&)> on_empty;

  // The next whole key of the script. A 0 with nothing after it is half a
  // key, which no host hands over: the program waits for the rest.
  pc::Key wait_key(pc::Screen& screen) override {
    ++waits;
    if (!whole_key_typed() && on_empty) on_empty(*this, screen);
    if (!whole_key_typed()) throw OutOfKeys{};
    const uint8_t first = codes_.front();
    codes_.pop_front();
    if (first != pc::code::kExtended) return first;
    const uint8_t second = codes_.front();
    codes_.pop_front();
    return pc::Key::extended_key(second);
  }
  [[noreturn]] void quit(int status) override { throw Ended{status}; }

  // The key codes typed and not yet taken.
  size_t pending() const { return codes_.size(); }
  int waits = 0;

 private:
  bool whole_key_typed() const {
    return !codes_.empty() && (codes_.front() != pc::code::kExtended || codes_.size() >= 2);
  }
  std::deque<uint8_t> codes_;
};

// Where a run on scripted keys stopped: the code it ran returned, the
// program ended with a status, or it wanted a key after the last.
struct Stop {
  enum Kind { kCodeReturned, kProgramEnded, kKeysRanOut } kind;
  int status = 0;  // the exit status, once the program ended
  friend bool operator==(const Stop&, const Stop&) = default;
  friend void PrintTo(const Stop& s, std::ostream* os) {
    switch (s.kind) {
      case kCodeReturned: *os << "returned"; break;
      case kProgramEnded: *os << "ended with status " << s.status; break;
      case kKeysRanOut: *os << "still waiting for a key"; break;
    }
  }
};
inline constexpr Stop kReturned{Stop::kCodeReturned};
inline constexpr Stop kStillWaiting{Stop::kKeysRanOut};
inline constexpr Stop ended(int status) {
  return {Stop::kProgramEnded, status};
}

// Runs `code` (the program, or one of its screens) on the keys typed so
// far, until it returns, ends the program or runs out of keys.
inline Stop run(void (*code)()) {
  try {
    code();
    return kReturned;
  } catch (const Ended& e) {
    return ended(e.status);
  } catch (const OutOfKeys&) {
    return kStillWaiting;
  }
}

// The drill's clock in a test: it reads `seconds`, then `seconds + step` and
// so on, so that the test knows every drill it will see. reset_program()
// and Fresh put the real clock back.
inline long fake_seconds = 0, fake_step = 0;
inline void fake_clock(long seconds, long step = 0) {
  fake_seconds = seconds;
  fake_step = step;
  chance::set_clock([] {
    const long now = fake_seconds;
    fake_seconds += fake_step;
    return now;
  });
}

// The program as at its start: a blank model, no level loaded, the real
// clock. The one way every test, fuzz target and benchmark starts afresh.
inline void reset_program() {
  pc::reset_screen();
  for (auto& cell : ingles) cell = nullptr;
  filas = 0;
  nivel[0] = 0;
  chance::set_clock(nullptr);
}

// A fresh program state: blank model, no level loaded, scripted keys.
struct Fresh {
  ScriptHost host;
  Fresh() { reset(); }
  void reset() {
    host = ScriptHost();
    reset_program();
    pc::set_host(&host);
  }
  // Types `keys` and runs `code` on them.
  Stop run(std::string_view keys, void (*code)() = programa) {
    host.type(keys);
    return testkit::run(code);
  }
  ~Fresh() {
    pc::set_host(nullptr);
    chance::set_clock(nullptr);
  }
  pc::Screen& screen() { return pc::screen(); }
};

// The row's characters as bytes, for comparing with code page 437 texts.
inline std::string row_bytes(const pc::Screen& s, int row, int from = 1, int len = -1) {
  if (len < 0) len = s.cols - from + 1;
  return std::string(reinterpret_cast<const char*>(&s.ch[row - 1][from - 1]), len);
}

}  // namespace testkit
