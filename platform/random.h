#pragma once
// The random number generator: three multiplicative congruential generators
// whose states are summed. Its state is state.random.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// s1 := seed (as an unsigned word), s2 := 29447, s3 := 802.
void RandomSeed(ShellState& state, std::int16_t seed);
// Advances the three generators and returns their sum modulo n + 1, that is
// 0..n. n + 1 is taken as an unsigned word; when it is 0 (n = -1) the whole
// 16-bit sum is returned, as a word.
std::int16_t RandomInt(ShellState& state, std::int16_t n);

}  // namespace kestran
