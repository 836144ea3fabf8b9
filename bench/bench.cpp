// Measures the real program on a pseudo-terminal, 80 x 25, TERM=xterm-256color
// without COLORTERM, against the least a program could do there: bytes sent
// per screen, key-to-echo latency, start-up, CPU and wake-ups while waiting,
// peak memory and instructions. It prints one table and always exits 0; a
// figure past its target is marked MISSED for a person to look into.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "testkit/budgets.h"
#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

namespace {

using testkit::PtyOptions;
using testkit::PtySession;
using testkit::VtermScreen;
using Clock = std::chrono::steady_clock;

constexpr const char* kLevel1 = "1º de 1º Ciclo";

// ---------------------------------------------------------------- screens

bool shows(const VtermScreen& s, int col, int row, std::string_view utf8) {
  std::u32string want = testkit::utf8_to_u32(utf8);
  std::u32string line = s.row_u32(row);
  return static_cast<size_t>(col - 1) + want.size() <= line.size() &&
         line.compare(col - 1, want.size(), want) == 0;
}

// The whole menu is drawn once its last text is there and the cursor waits
// under it.
bool menu_waits(const VtermScreen& s) {
  return s.cursor_col() == 20 && s.cursor_row() == 23 && shows(s, 12, 22, " Elige una opción ");
}

// The level label is drawn before the first question; the cursor on row 2
// means the first answer field is waiting.
bool drill_waits(const VtermScreen& s) {
  return s.cursor_row() == 2 && shows(s, 33, 24, kLevel1);
}

PtyOptions options(const std::string& binary, const std::string& term = "xterm-256color",
                   const std::string& colorterm = "") {
  PtyOptions o;
  o.binary = binary;
  o.cols = 80;
  o.rows = 25;
  o.term = term;
  o.colorterm = colorterm;
  return o;
}

// Sends `keys` and counts what comes back until the output has been quiet for
// `quiet_ms`; nullopt if nothing comes at all.
std::optional<size_t> bytes_after(PtySession& p, std::string_view keys, int quiet_ms = 100) {
  const size_t mark = p.bytes_seen();
  if (!p.send(keys)) return std::nullopt;
  if (!p.wait_until([&](const VtermScreen&) { return p.bytes_seen() > mark; })) return std::nullopt;
  p.settle(quiet_ms);
  return p.bytes_seen() - mark;
}

// ---------------------------------------------------------------- /proc

// Fields of /proc/<pid>/stat after the command name, so [0] is the state
// (field 3) and [11], [12] are utime and stime (fields 14, 15).
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  size_t close = all.rfind(')');
  if (close == std::string::npos) return out;
  std::istringstream rest(all.substr(close + 1));
  for (std::string w; rest >> w;) out.push_back(w);
  return out;
}

std::string comm(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(f, name);
  return name;
}

long cpu_ms(pid_t pid) {
  std::vector<std::string> f = stat_fields(pid);
  if (f.size() < 13) return -1;
  long ticks = std::stol(f[11]) + std::stol(f[12]);
  return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// A number from /proc/<pid>/status, such as "VmHWM" (in kB); -1 if absent.
long status_value(pid_t pid, const std::string& key) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);) {
    if (line.compare(0, key.size() + 1, key + ":") == 0)
      return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

long wakeups(pid_t pid) {
  long v = status_value(pid, "voluntary_ctxt_switches");
  long n = status_value(pid, "nonvoluntary_ctxt_switches");
  return v < 0 || n < 0 ? -1 : v + n;
}

// ---------------------------------------------------------------- figures

struct Bytes {
  std::optional<size_t> menu, drill, echo, correction;
  std::string echo_bytes;
};

// Menu, drill set-up, one echo and one correction, in one session.
Bytes first_screens(const std::string& term, const std::string& colorterm) {
  Bytes b;
  PtySession p(options(VERBOS_BINARY, term, colorterm));
  if (!p.wait_until(menu_waits)) return b;
  p.settle(100);
  b.menu = p.bytes_seen();
  const size_t mark = p.bytes_seen();
  if (!p.send("1") || !p.wait_until(drill_waits)) return b;
  p.settle(100);
  b.drill = p.bytes_seen() - mark;
  const size_t before_echo = p.bytes_seen();
  b.echo = bytes_after(p, "a");
  b.echo_bytes = p.output_since(before_echo);
  // No stored form is "a", so Enter marks it wrong and prints the correction.
  if (b.echo) b.correction = bytes_after(p, "\r");
  return b;
}

struct Drill {
  std::optional<size_t> thirty, ending;
  long hwm_kb = -1;
  std::optional<int> status;
};

// Thirty empty answers from a fresh drill's first field, then F.
Drill whole_drill() {
  Drill d;
  PtySession p(options(VERBOS_BINARY));
  if (!p.wait_until(menu_waits) || !p.send("1") || !p.wait_until(drill_waits)) return d;
  p.settle(100);
  const size_t mark = p.bytes_seen();
  // One Enter at a time, each answered before the next, as a pupil types.
  for (int i = 0; i < 30; ++i) {
    if (!bytes_after(p, "\r", 30)) return d;
  }
  if (!p.wait_text(35, 23, "Fallos = 30")) return d;
  p.settle(100);
  d.thirty = p.bytes_seen() - mark;
  d.hwm_kb = status_value(p.pid(), "VmHWM");
  const size_t before_end = p.bytes_seen();
  if (!p.send("F")) return d;
  d.status = p.wait_exit();
  if (d.status) d.ending = p.bytes_seen() - before_end;
  return d;
}

struct Spread {
  double median = NAN, p99 = NAN;
  int lost = 0;
};

Spread spread(std::vector<double> v, int lost) {
  Spread s;
  s.lost = lost;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.p99 = v[static_cast<size_t>(std::ceil(0.99 * n)) - 1];
  return s;
}

double us_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// From writing the key to the pty master until poll() reports the first byte
// of the answer; the rest of the echo is read before the next key.
std::optional<double> echo_us(PtySession& p, std::string_view key) {
  p.settle(5);
  const size_t mark = p.bytes_seen();
  auto t0 = Clock::now();
  if (!p.send(key)) return std::nullopt;
  if (!p.wait_until([&](const VtermScreen&) { return p.bytes_seen() > mark; }, 1000))
    return std::nullopt;
  return us_since(t0);
}

// The program's echo and the floor's, key for key in turn, so that a busy
// moment of the machine falls on both. Keys alternate 'a' and Backspace, so
// the answer field never fills.
std::pair<Spread, Spread> echo_latency(int keys) {
  std::pair<Spread, Spread> out;
  PtySession prog(options(VERBOS_BINARY));
  PtySession floor(options(ECHO_FLOOR_BINARY));
  if (!prog.wait_until(menu_waits) || !prog.send("1") || !prog.wait_until(drill_waits)) return out;
  // Until the floor is in raw mode, the pty itself would echo.
  if (!floor.wait_until(
          [&](const VtermScreen&) { return !(floor.termios_now().c_lflag & ICANON); }))
    return out;
  std::vector<double> a, b;
  int lost_a = 0, lost_b = 0;
  for (int i = 0; i < keys; ++i) {
    const char* key = i % 2 == 0 ? "a" : "\x7f";
    if (auto t = echo_us(prog, key))
      a.push_back(*t);
    else
      ++lost_a;
    if (auto t = echo_us(floor, key))
      b.push_back(*t);
    else
      ++lost_b;
  }
  out.first = spread(a, lost_a);
  out.second = spread(b, lost_b);
  return out;
}

// From spawning until the menu is complete, and until one_byte's byte is seen,
// run in turn; the first run of each only warms the caches.
std::pair<Spread, Spread> start_up(int runs) {
  std::vector<double> a, b;
  int lost_a = 0, lost_b = 0;
  for (int i = 0; i <= runs; ++i) {
    auto t0 = Clock::now();
    {
      PtySession p(options(VERBOS_BINARY));
      bool ok = p.wait_until(menu_waits);
      double t = us_since(t0);
      if (i > 0 && ok) a.push_back(t);
      if (i > 0 && !ok) ++lost_a;
    }
    t0 = Clock::now();
    {
      PtySession p(options(ONE_BYTE_BINARY));
      bool ok = p.wait_until([](const VtermScreen& s) { return s.cell(1, 1).ch == U'x'; });
      double t = us_since(t0);
      if (i > 0 && ok) b.push_back(t);
      if (i > 0 && !ok) ++lost_b;
    }
  }
  return {spread(a, lost_a), spread(b, lost_b)};
}

struct Idle {
  long cpu_ms = -1, wakeups = -1, hwm_kb = -1;
};

// The program at its menu and cat at its read, side by side for `ms`.
std::pair<Idle, Idle> idle(int ms, std::string cat, size_t* bytes_while_idle) {
  std::pair<Idle, Idle> out;
  PtySession prog(options(VERBOS_BINARY));
  PtySession other(options(cat));
  if (!prog.wait_until(menu_waits)) return out;
  prog.settle(100);
  // cat is ready once it has replaced the child and sleeps in its read.
  bool cat_waits = other.wait_until([&](const VtermScreen&) {
    std::vector<std::string> f = stat_fields(other.pid());
    return comm(other.pid()) == "cat" && !f.empty() && f[0] == "S";
  });
  if (!cat_waits) return out;
  const size_t mark = prog.bytes_seen();
  long cpu0 = cpu_ms(prog.pid()), wake0 = wakeups(prog.pid());
  long cat_cpu0 = cpu_ms(other.pid()), cat_wake0 = wakeups(other.pid());
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  out.first = {cpu_ms(prog.pid()) - cpu0, wakeups(prog.pid()) - wake0, -1};
  out.second = {cpu_ms(other.pid()) - cat_cpu0, wakeups(other.pid()) - cat_wake0,
                status_value(other.pid(), "VmHWM")};
  prog.settle(20);
  *bytes_while_idle = prog.bytes_seen() - mark;
  return out;
}

std::string find_in_path(const std::string& name) {
  const char* path = getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string full = dir + "/" + name;
    if (!dir.empty() && access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

// Instructions from start to the end after F at the menu, counted by
// callgrind; nullopt with `why` set if that cannot be done here.
std::optional<long long> instructions(std::string* why) {
  std::string valgrind = find_in_path("valgrind");
  if (valgrind.empty()) {
    *why = "valgrind is not installed";
    return std::nullopt;
  }
  char out_file[] = "/tmp/verbos-bench-callgrind-XXXXXX";
  int fd = mkstemp(out_file);
  if (fd < 0) {
    *why = "no temporary file";
    return std::nullopt;
  }
  close(fd);
  PtyOptions o = options(valgrind);
  o.args = {"-q", "--tool=callgrind", std::string("--callgrind-out-file=") + out_file,
            VERBOS_BINARY};
  std::optional<int> status;
  {
    PtySession p(o);
    if (p.wait_until(menu_waits, 60000)) {
      p.settle(200);
      if (p.send("F")) status = p.wait_exit(60000);
    }
  }
  std::optional<long long> total;
  std::ifstream f(out_file);
  for (std::string line; std::getline(f, line);) {
    for (const char* key : {"summary:", "totals:"}) {
      if (line.rfind(key, 0) == 0) total = std::atoll(line.c_str() + strlen(key));
    }
    if (total) break;
  }
  unlink(out_file);
  if (!status || !total) *why = "callgrind run did not finish";
  return status ? total : std::nullopt;
}

// ---------------------------------------------------------------- table

struct Row {
  std::string measure, prog, floor, ratio, target;
  bool missed = false;
};

std::string num(double v, int decimals = 0) {
  if (std::isnan(v)) return "n/a";
  char buf[64];
  snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// 1234567 as "1,234,567".
std::string grouped(long long v) {
  std::string digits = std::to_string(v < 0 ? -v : v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

std::string ratio(double a, double b) {
  return std::isnan(a) || std::isnan(b) || b <= 0 ? "-" : num(a / b, 2) + "x";
}

std::string escaped(const std::string& b) {
  std::string out;
  for (unsigned char c : b) {
    if (c == 0x1b) {
      out += "ESC";
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void print_table(const std::vector<Row>& rows) {
  Row head{"measure", "verbos", "floor", "ratio", "target"};
  size_t w[5] = {};
  auto widen = [&](const Row& r) {
    const std::string* f[5] = {&r.measure, &r.prog, &r.floor, &r.ratio, &r.target};
    for (int i = 0; i < 5; ++i) w[i] = std::max(w[i], f[i]->size());
  };
  widen(head);
  for (const Row& r : rows) widen(r);
  auto line = [&](const Row& r) {
    printf("%-*s | %*s | %*s | %*s | %-*s%s\n", int(w[0]), r.measure.c_str(), int(w[1]),
           r.prog.c_str(), int(w[2]), r.floor.c_str(), int(w[3]), r.ratio.c_str(), int(w[4]),
           r.target.c_str(), r.missed ? "  MISSED" : "");
  };
  line(head);
  printf("%s\n", std::string(w[0] + w[1] + w[2] + w[3] + w[4] + 12, '-').c_str());
  for (const Row& r : rows) line(r);
}

// ---------------------------------------------------------------- targets

constexpr int kEchoKeys = 400;  // keys typed for the latency, each program
constexpr int kStartRuns = 20;  // starts timed, each program
constexpr int kIdleMs = 3000;   // at the menu, doing nothing

// Everything measured, once, before the table is made of it.
struct Measured {
  Bytes main, xterm, truecolor;  // TERM=xterm-256color, TERM=xterm, and with COLORTERM=truecolor
  Drill drill;
  std::pair<Spread, Spread> echo, start;
  std::pair<Idle, Idle> idle;
  size_t idle_bytes = 0;
  std::string cat;
  std::optional<long long> instructions;
  std::string why_no_instructions;
};

Measured measure() {
  Measured m;
  fprintf(stderr, "bytes...\n");
  m.main = first_screens("xterm-256color", "");
  m.drill = whole_drill();
  m.xterm = first_screens("xterm", "");
  m.truecolor = first_screens("xterm-256color", "truecolor");
  fprintf(stderr, "latency...\n");
  m.echo = echo_latency(kEchoKeys);
  fprintf(stderr, "start-up...\n");
  m.start = start_up(kStartRuns);
  fprintf(stderr, "idle...\n");
  m.cat = access("/bin/cat", X_OK) == 0 ? "/bin/cat" : find_in_path("cat");
  m.idle = idle(kIdleMs, m.cat, &m.idle_bytes);
  fprintf(stderr, "instructions...\n");
  m.instructions = instructions(&m.why_no_instructions);
  return m;
}

// One figure of the program's, and the floor's where it has one; NAN where
// none was measured.
struct Figure {
  double value = NAN;
  std::optional<double> floor = std::nullopt;
  int decimals = 0;
  bool grouped = false;  // in thousands, "1,234,567"
};

Figure count(std::optional<size_t> v) {
  return {v ? static_cast<double>(*v) : NAN};
}

Figure against_floor(double value, double floor, int decimals = 0) {
  return {value, floor, decimals};
}

// What a figure is held against, written once for both its check and its
// text in the table.
struct Target {
  enum class Kind {
    kNone,        // only shown
    kAtMost,      // at most `limit`
    kZero,        // none at all
    kFloorTimes,  // at most `limit` times the floor's figure
    kElsewhere,   // the main terminal's limit, in brackets: only shown
    kOneEcho,     // the echoed character and at most one colour change
  } kind = Kind::kNone;
  double limit = 0;
};

constexpr Target at_most(double limit) {
  return {Target::Kind::kAtMost, limit};
}
constexpr Target floor_times(double limit) {
  return {Target::Kind::kFloorTimes, limit};
}
constexpr Target elsewhere(double limit) {
  return {Target::Kind::kElsewhere, limit};
}
constexpr Target kNoTarget{Target::Kind::kNone};
constexpr Target kZero{Target::Kind::kZero};
constexpr Target kOneEcho{Target::Kind::kOneEcho};

// One row of the table: what it measures, its figure and its target.
struct Measure {
  const char* name;
  Figure figure;
  Target target;
};

// The table, in its order.
std::vector<Measure> measures(const Measured& m) {
  namespace budget = testkit::budget;
  const auto& [echo, echo_floor] = m.echo;
  const auto& [start, start_floor] = m.start;
  const auto& [rest, rest_cat] = m.idle;
  Figure instructions{m.instructions ? static_cast<double>(*m.instructions) : NAN};
  instructions.grouped = true;
  return {
      {"bytes: start until the menu waits", count(m.main.menu), at_most(budget::kMenu)},
      {"bytes: '1' until the drill waits", count(m.main.drill), at_most(budget::kDrillSetup)},
      {"bytes: one echoed character", count(m.main.echo), kOneEcho},
      {"bytes: Enter on a wrong answer", count(m.main.correction), at_most(budget::kCorrection)},
      {"bytes: thirty empty answers", count(m.drill.thirty), at_most(budget::kEmptyAnswers)},
      {"bytes: 'F' until exit", count(m.drill.ending), at_most(budget::kEnding)},
      // The limits are set for the terminal above; these rows only compare.
      {"bytes: menu, TERM=xterm", count(m.xterm.menu), elsewhere(budget::kMenu)},
      {"bytes: drill set-up, TERM=xterm", count(m.xterm.drill), elsewhere(budget::kDrillSetup)},
      {"bytes: menu, TERM=xterm-256color COLORTERM=truecolor", count(m.truecolor.menu),
       elsewhere(budget::kMenu)},
      {"bytes: drill set-up, TERM=xterm-256color COLORTERM=truecolor", count(m.truecolor.drill),
       elsewhere(budget::kDrillSetup)},
      {"key-to-echo median (us)", against_floor(echo.median, echo_floor.median, 1),
       floor_times(1.3)},
      {"key-to-echo 99th percentile (us)", against_floor(echo.p99, echo_floor.p99, 1), kNoTarget},
      {"start-up until menu, median (ms)",
       against_floor(start.median / 1000, start_floor.median / 1000, 2), floor_times(1.5)},
      {"CPU at the menu for 3 s (ms)", against_floor(rest.cpu_ms, rest_cat.cpu_ms), kZero},
      {"wake-ups at the menu for 3 s", against_floor(rest.wakeups, rest_cat.wakeups), kZero},
      {"peak resident memory, VmHWM (kB)", against_floor(m.drill.hwm_kb, rest_cat.hwm_kb),
       floor_times(1.2)},
      {"instructions: start, menu, 'F', exit", instructions, at_most(300000)},
  };
}

std::string shown(double v, const Figure& f) {
  if (std::isnan(v)) return "n/a";
  return f.grouped ? grouped(static_cast<long long>(v)) : num(v, f.decimals);
}

std::string target_text(const Target& t, const Figure& f) {
  switch (t.kind) {
    case Target::Kind::kNone: return "-";
    case Target::Kind::kAtMost: return "<= " + shown(t.limit, f);
    case Target::Kind::kZero: return "0";
    case Target::Kind::kFloorTimes: return "<= " + num(t.limit, 1) + "x floor";
    case Target::Kind::kElsewhere: return "(" + shown(t.limit, f) + ")";
    case Target::Kind::kOneEcho: return "char + 1 colour change";
  }
  return "";
}

bool missed(const Target& t, const Figure& f, const Measured& m) {
  const double floor = f.floor.value_or(NAN);
  switch (t.kind) {
    case Target::Kind::kNone:
    case Target::Kind::kElsewhere: return false;
    case Target::Kind::kAtMost: return !(f.value <= t.limit);
    case Target::Kind::kZero: return f.value != 0;
    case Target::Kind::kFloorTimes:
      return !(f.value >= 0 && floor > 0 && f.value <= t.limit * floor);
    case Target::Kind::kOneEcho:
      return std::isnan(f.value) || !testkit::budget::char_and_one_sgr(m.main.echo_bytes, 'a');
  }
  return true;
}

Row row(const Measure& measure, const Measured& m) {
  const Figure& f = measure.figure;
  Row r{measure.name, shown(f.value, f), "-", "-", target_text(measure.target, f)};
  if (f.floor) {
    r.floor = shown(*f.floor, f);
    r.ratio = ratio(f.value, *f.floor);
  }
  r.missed = missed(measure.target, f, m);
  return r;
}

std::vector<std::string> notes(const Measured& m) {
  std::vector<std::string> notes = {"echo bytes: " + escaped(m.main.echo_bytes)};
  const std::optional<int> status = m.drill.status;
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    notes.push_back("F after the drill did NOT end with exit status 0");
  const auto& [echo, echo_floor] = m.echo;
  if (echo.lost || echo_floor.lost)
    notes.push_back("keys without an echo within 1 s: verbos " + std::to_string(echo.lost) +
                    ", floor " + std::to_string(echo_floor.lost));
  if (m.idle_bytes) notes.push_back("bytes written while waiting: " + std::to_string(m.idle_bytes));
  if (!m.instructions) notes.push_back("instructions skipped: " + m.why_no_instructions);
  notes.push_back("a target in brackets is the main terminal's, shown for comparison, not judged");
  notes.push_back(
      "ncurses reference (bytes): menu 2312, drill set-up 370, echo 25, correction ~51, thirty "
      "answers ~1830, ending 57");
  notes.push_back("latency: " + std::to_string(kEchoKeys) +
                  " keys each, 'a' and Backspace in turn, program and echo_floor interleaved; "
                  "from writing the key to the first byte read back");
  notes.push_back("start-up: median of " + std::to_string(kStartRuns) +
                  " runs each, from fork until the menu is complete / one_byte's byte is seen");
  notes.push_back("floor for CPU, wake-ups and memory: " + m.cat +
                  " waiting on the same kind of pty");
  return notes;
}

}  // namespace

int main() {
  fprintf(stderr, "verbos_bench: %s\n", VERBOS_BINARY);
  const Measured m = measure();
  std::vector<Row> rows;
  for (const Measure& measure : measures(m)) rows.push_back(row(measure, m));
  printf("\nverbos on an 80 x 25 pty, TERM=xterm-256color, no COLORTERM unless named\n\n");
  print_table(rows);
  printf("\n");
  for (const std::string& n : notes(m)) printf("note: %s\n", n.c_str());
  return 0;
}
