// The least a program can do to echo a key on a terminal: raw mode, then one
// read and one write per byte. The bench times the program's echo against
// this on the same kind of pseudo-terminal. It ends at end of input, on a
// read or write error, or at Ctrl-D (0x04, not echoed), and puts the terminal
// back as it found it.
#include <termios.h>
#include <unistd.h>

int main() {
  termios saved;
  if (tcgetattr(0, &saved) != 0) return 1;
  termios raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(0, TCSANOW, &raw) != 0) return 1;
  char c;
  while (read(0, &c, 1) == 1 && c != 0x04) {
    if (write(1, &c, 1) != 1) break;
  }
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
