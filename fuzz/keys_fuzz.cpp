// The key decoder under arbitrary terminal input, cut into pieces that arrive
// with pauses between them.
//
// Input: one byte that picks how the rest is cut, then the bytes the terminal
// sends. What must hold, exactly:
//  - Every call adds whole PC keys only: a 0 always comes with a second code
//    that some key has, and no lone code is one that no key gives (0, 127).
//  - Bytes separated by pauses shorter than the time-out read the same as all
//    at once; a pause of at least the time-out settles what is held, and what
//    follows reads as on a fresh decoder. So any cutting reads as its runs
//    between long pauses, each decoded at once and then timed out.
//  - A time-out settles only an Escape (27, or 27 27 after two) or Alt+O
//    (0 24, maybe after 27); the bytes of a cut-off sequence never come out as
//    keys. An incomplete ESC [ with digits and ';' therefore gives nothing.
//  - deadline() is the last arrival plus the time-out, or -1 with nothing
//    held; a tick before it does nothing, a tick at it settles everything.
//  - Bytes before the first Escape read as ASCII and UTF-8 alone would.
//  - A known key still reads right after any garbage once it has timed out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "hosts/terminal/keys.h"

namespace {

using Codes = std::vector<uint8_t>;

constexpr int64_t kTimeout = pc::KeyDecoder::kEscapeTimeoutMs;
constexpr int64_t kStart = 1000;
constexpr int64_t kLater = 1000000;  // far beyond any pause below

std::string_view g_input;  // for the report of a failure

std::string hex(std::string_view bytes) {
  std::string s;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x ", b);
    s += buf;
  }
  return s;
}

std::string hex(const Codes& codes) {
  return hex(std::string_view(reinterpret_cast<const char*>(codes.data()), codes.size()));
}

[[noreturn]] void fail(const char* what, const Codes& got = {}, const Codes& want = {}) {
  std::fprintf(stderr, "keys_fuzz: %s\n  input: %s\n  got:   %s\n  want:  %s\n", what,
               hex(g_input).c_str(), hex(got).c_str(), hex(want).c_str());
  std::abort();
}

// The second codes of the PC's extended keys: function, cursor and editing
// keys in each of their columns, Shift+Tab, Ctrl+@ and the Alt scan codes.
bool is_second_code(uint8_t c) {
  struct Range {
    int from, to;
  };
  static constexpr Range kRanges[] = {
      {3, 3},     {15, 15},   {16, 25},   {30, 38},   {44, 50},   {59, 68},   {71, 73},
      {75, 75},   {77, 77},   {79, 83},   {84, 113},  {115, 119}, {120, 129}, {132, 141},
      {145, 147}, {151, 153}, {155, 155}, {157, 157}, {159, 163},
  };
  for (const Range& r : kRanges)
    if (c >= r.from && c <= r.to) return true;
  return false;
}

void check_whole_keys(const Codes& codes, size_t from, const char* where) {
  for (size_t i = from; i < codes.size(); ++i) {
    if (codes[i] == 127) fail(where, Codes(codes.begin() + from, codes.end()));
    if (codes[i] != 0) continue;
    if (++i == codes.size() || !is_second_code(codes[i]))
      fail(where, Codes(codes.begin() + from, codes.end()));
  }
}

bool is_settled_form(const Codes& c) {
  static const Codes kForms[] = {{}, {27}, {27, 27}, {0, 24}, {27, 0, 24}};
  for (const Codes& f : kForms)
    if (c == f) return true;
  return false;
}

// A decoder and everything it has read, as the PC reads it, checked call by
// call.
struct Run {
  pc::KeyDecoder d;
  Codes codes;
  int64_t last = 0;           // when the last byte arrived
  std::vector<pc::Key> keys;  // what the last call handed over

  // The keys of the last call as the PC's codes: a typed key with the
  // extended prefix for its code would read as half of an extended key.
  void take_keys(const char* where) {
    for (const pc::Key& k : keys) {
      if (k.extended)
        codes.push_back(pc::code::kExtended);
      else if (k.code == pc::code::kExtended)
        fail(where, Codes{k.code});
      codes.push_back(k.code);
    }
    keys.clear();
  }

  void feed(std::string_view bytes, int64_t now) {
    const size_t before = codes.size();
    d.feed(bytes.data(), bytes.size(), now, keys);
    take_keys("a feed added half a key");
    check_whole_keys(codes, before, "a feed added half a key");
    if (!bytes.empty()) last = now;
    if (d.deadline() != -1 && d.deadline() != last + kTimeout)
      fail("deadline is not the last arrival plus the time-out");
  }

  // A tick at `now`, which must settle exactly when the deadline has come.
  Codes tick(int64_t now) {
    const int64_t deadline = d.deadline();
    const size_t before = codes.size();
    d.tick(now, keys);
    take_keys("a tick added half a key");
    Codes added(codes.begin() + static_cast<long>(before), codes.end());
    if (deadline == -1 || now < deadline) {
      if (!added.empty() || d.deadline() != deadline)
        fail("a tick before the deadline acted", added);
    } else {
      if (d.deadline() != -1) fail("a tick at the deadline left bytes held");
      if (!is_settled_form(added)) fail("a time-out let through more than Escape or Alt+O", added);
    }
    check_whole_keys(codes, before, "a tick added half a key");
    return added;
  }
};

Codes at_once(std::string_view bytes) {
  Run r;
  r.feed(bytes, kStart);
  r.tick(kStart + kLater);
  return r.codes;
}

// What bytes without an Escape read as: ASCII as itself (127 as Backspace,
// 0 as Ctrl+@), a well-formed UTF-8 character as its code page byte where
// the upper half has one, anything else as nothing.
Codes plain_reading(std::string_view s) {
  Codes out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      if (b == 0)
        out.insert(out.end(), {0, 3});
      else
        out.push_back(b == 0x7F ? 8 : b);
      ++i;
      continue;
    }
    const size_t len = b >= 0xC2 && b <= 0xDF   ? 2
                       : b >= 0xE0 && b <= 0xEF ? 3
                       : b >= 0xF0 && b <= 0xF4 ? 4
                                                : 0;
    bool ok = len > 0 && i + len <= s.size();
    char32_t ch = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cont = static_cast<uint8_t>(s[i + k]);
      ok = (cont & 0xC0) == 0x80;
      ch = (ch << 6) | (cont & 0x3F);
    }
    ok = ok && !(len == 3 && ch < 0x800) && !(len == 4 && ch < 0x10000) && ch <= 0x10FFFF &&
         !(ch >= 0xD800 && ch <= 0xDFFF);
    if (!ok) {
      ++i;  // what follows a broken lead byte is read afresh
      continue;
    }
    const int code = pc::cp437_from_unicode(ch);
    if (code >= 0x80) out.push_back(static_cast<uint8_t>(code));
    i += len;
  }
  return out;
}

// A small generator for the cutting, seeded from the input.
struct Rng {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

enum class Pauses { short_only, long_only, mixed };

int64_t pause(Rng& rng, bool long_one) {
  // The edges of the time-out come up often: 49 is still short, 50 long.
  static constexpr int64_t kShort[] = {0, 1, kTimeout - 1};
  static constexpr int64_t kLong[] = {kTimeout, kTimeout + 1, 10 * kTimeout};
  if (rng.below(2)) return long_one ? kLong[rng.below(3)] : kShort[rng.below(3)];
  return long_one ? kTimeout + rng.below(200) : rng.below(kTimeout);
}

// Feeds `stream` in pieces with pauses, and checks it reads as its runs
// between long pauses, each read at once.
void cut_and_compare(std::string_view stream, Rng rng, Pauses pauses) {
  Run r;
  Codes want;
  std::string run;  // bytes since the last long pause
  int64_t now = kStart;
  size_t at = 0;
  while (at < stream.size()) {
    const size_t len = std::min<size_t>(rng.below(9), stream.size() - at);
    const bool long_one =
        pauses == Pauses::long_only || (pauses == Pauses::mixed && rng.below(4) == 0);
    const int64_t before = now;
    now += pause(rng, long_one);
    // The host also ticks between arrivals: before the deadline, or at the
    // arrival itself, where a long pause settles what is held.
    const int64_t early_end = std::min(now, r.d.deadline());
    if (rng.below(3) == 0 && r.d.deadline() != -1 && early_end > before)
      r.tick(before + rng.below(static_cast<uint32_t>(early_end - before)));
    if (rng.below(2)) r.tick(now);
    if (len > 0) {
      if (now - r.last >= kTimeout && !run.empty()) {
        const Codes part = at_once(run);
        want.insert(want.end(), part.begin(), part.end());
        run.clear();
      }
      run.append(stream.substr(at, len));
    }
    r.feed(stream.substr(at, len), now);
    at += len;
  }
  const Codes part = at_once(run);
  want.insert(want.end(), part.begin(), part.end());
  r.tick(now + kLater);
  if (r.codes != want) fail("cut into pieces it reads otherwise than at once", r.codes, want);

  // After the time-out any garbage is gone: a known key reads as itself.
  const size_t before = r.codes.size();
  r.feed("\x1b[A", now + kLater + 1);
  r.feed("x", now + kLater + 2);
  const Codes tail(r.codes.begin() + static_cast<long>(before), r.codes.end());
  if (tail != Codes{0, 72, 'x'})
    fail("Up and x after a time-out read otherwise", tail, {0, 72, 'x'});

  // An incomplete CSI made of the stream's digits and ';' gives nothing.
  std::string csi = "\x1b[";
  for (char c : stream)
    if (((c >= '0' && c <= '9') || c == ';') && csi.size() < 12) csi += c;
  const size_t mark = r.codes.size();
  r.feed(csi, now + kLater + 3);
  r.tick(now + 2 * kLater);
  if (r.codes.size() != mark)
    fail("a cut-off CSI let its bytes through",
         Codes(r.codes.begin() + static_cast<long>(mark), r.codes.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  g_input = std::string_view(reinterpret_cast<const char*>(data), size);
  const std::string_view stream = g_input.substr(1);

  // All at once, in two feeds at the same moment: up to the first Escape the
  // bytes read as plain ASCII and UTF-8.
  const size_t esc = stream.find('\x1b');
  const std::string_view plain = stream.substr(0, esc);
  Run whole;
  whole.feed(plain, kStart);
  const Codes want_plain = plain_reading(plain);
  if (whole.codes != want_plain)
    fail("bytes before any Escape read otherwise", whole.codes, want_plain);
  if (esc != std::string_view::npos) whole.feed(stream.substr(esc), kStart);
  // Whatever is held settles at its deadline, not a moment before, and a key
  // arriving then reads as itself.
  if (whole.d.deadline() != -1) {
    whole.tick(whole.d.deadline() - 1);
    const size_t before = whole.codes.size();
    const int64_t deadline = whole.d.deadline();
    Run probe = whole;
    const Codes settled = probe.tick(deadline);
    whole.feed("\x1b[A", deadline);
    Codes want(whole.codes.begin(), whole.codes.begin() + static_cast<long>(before));
    want.insert(want.end(), settled.begin(), settled.end());
    want.insert(want.end(), {0, 72});
    if (whole.codes != want)
      fail("a key arriving at the deadline read otherwise", whole.codes, want);
  }

  // Cut three ways, the cutting drawn from the first byte and the stream.
  uint64_t seed = data[0];
  for (char c : stream) seed = (seed ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  cut_and_compare(stream, Rng{seed}, Pauses::short_only);
  cut_and_compare(stream, Rng{seed + 1}, Pauses::long_only);
  cut_and_compare(stream, Rng{seed + 2}, Pauses::mixed);
  return 0;
}
