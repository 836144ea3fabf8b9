#include "console/console.h"

#include <cstdlib>

#include "console/attribute.h"
#include "console/host.h"
#include "console/pc_keys.h"

namespace pc {

namespace {

Screen the_screen;
Host* the_host = nullptr;
// The second code of the extended key whose code::kExtended getch() gave
// last, due on the next call; -1 when none is.
int pending_second_code = -1;

void put(detail::Sink& sink, uint8_t byte) {
  if (!sink.out) {
    the_screen.put(byte);
  } else if (sink.length + 1 < sink.size) {
    sink.out[sink.length++] = static_cast<char>(byte);
    sink.out[sink.length] = 0;
  }
}

void write_text(detail::Sink& sink, const char* s, int& count) {
  for (; *s; ++s, ++count) put(sink, static_cast<uint8_t>(*s));
}

// Enough for any 64-bit value and its sign.
void write_number(detail::Sink& sink, long n, int& count) {
  char digits[24];
  int len = 0;
  unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    digits[len++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) digits[len++] = '-';
  while (len > 0) {
    put(sink, static_cast<uint8_t>(digits[--len]));
    ++count;
  }
}

}  // namespace

void set_host(Host* host) {
  the_host = host;
}
Screen& screen() {
  return the_screen;
}
void reset_screen() {
  the_screen = Screen();
  pending_second_code = -1;
}

void textmode(int mode) {
  if (mode != the_screen.mode && (mode == 1 || mode == 3)) the_screen.set_mode(mode);
  the_screen.current = Screen::kNormal;
}

void textcolor(int colour) {
  the_screen.current = attribute::with_colour(the_screen.current, colour);
}

void textbackground(int colour) {
  the_screen.current = attribute::with_background(the_screen.current, colour);
}

void clrscr() {
  the_screen.clear();
}

void gotoxy(int col, int row) {
  the_screen.move_to(col, row);
}

int getch() {
  if (pending_second_code >= 0) {
    const int second = pending_second_code;
    pending_second_code = -1;
    return second;
  }
  const Key key = the_host->wait_key(the_screen);
  if (!key.extended) return key.code;
  pending_second_code = key.code;
  return code::kExtended;
}

char* cgets(char* buf) {
  auto* b = reinterpret_cast<unsigned char*>(buf);
  const int limit = b[0];
  int count = 0;
  auto erase = [&] {
    if (count == 0) return;
    --count;
    // Back, blank, back: the erase the PC's line input echoes.
    the_screen.put(code::kBackspace);
    the_screen.put(' ');
    the_screen.put(code::kBackspace);
  };
  for (;;) {
    int c = getch();
    if (c == code::kEnter) break;
    if (c == code::kBackspace) {
      erase();
    } else if (c == code::kExtended) {
      // Left arrow erases; every other extended key is ignored.
      if (getch() == code::kLeft) erase();
    } else if (count < limit - 1) {
      b[2 + count++] = static_cast<unsigned char>(c);
      the_screen.put(static_cast<uint8_t>(c));
    }
  }
  b[1] = static_cast<unsigned char>(count);
  b[2 + count] = 0;
  return buf + 2;
}

int toupper(int c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

void quit(int status) {
  the_host->quit(status);
  std::abort();  // a host that returns from quit() is broken; never run on
}

namespace detail {

int print(Sink& sink, const char* format, const Arg* args, size_t count) {
  int written = 0;
  size_t next = 0;
  for (const char* p = format; *p; ++p) {
    if (*p == '%' && next < count && (p[1] == 's' || p[1] == 'd')) {
      const Arg& a = args[next++];
      if (*++p == 's')
        write_text(sink, a.text ? a.text : "", written);
      else
        write_number(sink, a.number, written);
      continue;
    }
    put(sink, static_cast<uint8_t>(*p));
    ++written;
  }
  return written;
}

}  // namespace detail

}  // namespace pc
