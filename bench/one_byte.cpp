// The least a program can show on a terminal: one byte. The bench times the
// program's start until its first full screen against the start of this one
// until its byte. It then waits for end of input or a hang-up, so it is still
// running while the bench reads the byte.
#include <unistd.h>

int main() {
  if (write(1, "x", 1) != 1) return 1;
  char buf[64];
  while (read(0, buf, sizeof buf) > 0) {
  }
  return 0;
}
