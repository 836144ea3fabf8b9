// The drill's chance: a generator of values 0 to 32767 and the clock that
// seeds it. The clock can be replaced, so that a test knows the drill.
#pragma once

#include <cstdint>

namespace chance {

void srand(uint16_t seed);
int rand();  // 0 to 32767, all equally likely over the generator's period

long time();                      // calendar time in whole seconds
void set_clock(long (*clock)());  // nullptr: the real clock again

}  // namespace chance
