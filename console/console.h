// The PC text console operations that every screen uses.
//
// Screens call only these. Their effects are those of the PC colour text
// console: one current attribute, one cursor, writes that wrap at the right
// edge and scroll at the bottom, unechoed key reads and an echoed line input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "console/host.h"
#include "console/screen.h"

namespace pc {

// The host that the console operations use. Must be set before the first one.
void set_host(Host* host);

// The screen model behind the console operations.
Screen& screen();

// A fresh screen model, and no extended key half read, as at program start.
void reset_screen();

void textmode(int mode);  // 1: 40 x 25, 3: 80 x 25
void textcolor(int colour);
void textbackground(int colour);
void clrscr();
void gotoxy(int col, int row);
// The next key code, unechoed: an extended key gives code::kExtended, and
// its second code on the next call.
int getch();
// Reads one line with echo until Enter; Backspace and Left arrow erase.
// `buf` is laid out as the PC's line input wants it: the caller puts in
// buf[0] the room n for the text and its closing NUL, so at most n - 1
// characters are taken; on return buf[1] holds how many were, the text
// stands from buf[2] with a NUL after it, and the result points at buf[2].
// The buffer therefore holds n + 2 bytes.
char* cgets(char* buf);
int toupper(int c);

// Ends the program with `status`, leaving the terminal as the screen shows it.
[[noreturn]] void quit(int status);

namespace detail {

enum class Kind { other, text, number };

template <typename T>
constexpr Kind kind_of() {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
    return Kind::text;
  else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool>)
    return Kind::number;
  else
    return Kind::other;
}

// Reached only while checking a format at compile time: calling it there
// makes the compiler reject the format, with this name in the message.
void cprintf_format_does_not_match_its_arguments();

struct Arg {
  const char* text;
  long number;
};

// Where print() puts each byte: the screen, or a buffer of up to size - 1
// bytes kept NUL-terminated. A plain choice, not a call through a pointer:
// the web program instruments every such call for its key wait.
struct Sink {
  char* out = nullptr;  // nullptr: the screen
  size_t size = 0, length = 0;
};

int print(Sink& sink, const char* format, const Arg* args, size_t count);
inline Arg arg(const char* s) {
  return {s, 0};
}
inline Arg arg(long n) {
  return {nullptr, n};
}

}  // namespace detail

// A cprintf format, checked when the program is compiled: only a string
// literal is accepted, its only conversions are %s (a text) and %d (an
// integer), and they must match the arguments. Texts from the verb lists or
// the keyboard therefore can never act as a format.
template <typename... Args>
class Format {
 public:
  template <size_t N>
  consteval Format(const char (&literal)[N]) : text_(literal) {
    constexpr detail::Kind kinds[] = {detail::kind_of<Args>()..., detail::Kind::other};
    size_t used = 0;
    for (size_t i = 0; i + 1 < N; ++i) {
      if (literal[i] != '%') continue;
      char conv = literal[++i];
      detail::Kind want = conv == 's'   ? detail::Kind::text
                          : conv == 'd' ? detail::Kind::number
                                        : detail::Kind::other;
      if (want == detail::Kind::other || used >= sizeof...(Args) || kinds[used] != want)
        detail::cprintf_format_does_not_match_its_arguments();
      ++used;
    }
    if (used != sizeof...(Args)) detail::cprintf_format_does_not_match_its_arguments();
  }
  const char* text() const { return text_; }

 private:
  const char* text_;
};

// Writes the format with its conversions filled in, byte by byte at the
// cursor in the current attribute; returns the number of bytes written.
template <typename... Args>
int cprintf(Format<std::type_identity_t<Args>...> format, Args... args) {
  const detail::Arg list[] = {detail::arg(args)..., {nullptr, 0}};
  detail::Sink screen;
  return detail::print(screen, format.text(), list, sizeof...(Args));
}

// The bytes cprintf would write, into `out` (at most size - 1 of them and a
// NUL) instead of the screen: a text that is both shown and reported is
// formatted once.
template <typename... Args>
void format(char* out, size_t size, Format<std::type_identity_t<Args>...> fmt, Args... args) {
  const detail::Arg list[] = {detail::arg(args)..., {nullptr, 0}};
  detail::Sink sink{out, size};
  if (size > 0) out[0] = 0;
  detail::print(sink, fmt.text(), list, sizeof...(Args));
}

}  // namespace pc
