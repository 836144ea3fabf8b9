#include "screens/chance.h"

#include <ctime>

namespace chance {

namespace {

uint32_t state = 1;
long (*clock_fn)() = nullptr;

}  // namespace

void srand(uint16_t seed) {
  state = seed;
}

// A full-period linear congruential generator modulo 2^32; bits 16 to 30 of
// its state take every 15-bit value equally often over the period.
int rand() {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

long time() {
  return clock_fn ? clock_fn() : static_cast<long>(std::time(nullptr));
}

void set_clock(long (*clock)()) {
  clock_fn = clock;
}

}  // namespace chance
