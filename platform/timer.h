#pragma once
// Time from the BIOS tick counter at 0040:006C: about 18.2 ticks a second,
// restarting from 0 at midnight.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// The tick counter, read in one access.
std::int32_t TickCount(ShellState& state);
// Returns at once for n <= 0; otherwise waits until the counter has moved on
// n times, which lasts between n - 1 and n tick periods.
void WaitTicks(ShellState& state, std::int16_t n);
// Waits n seconds or until a key waits in the buffer, whichever comes first;
// the key stays there. n = 0 waits for a key alone. n is a 32-bit count,
// taken as unsigned.
void PauseSeconds(ShellState& state, std::int32_t n);

}  // namespace kestran
