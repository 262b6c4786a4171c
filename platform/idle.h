#pragma once
// Giving the machine's time slice away while the shell polls for input.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// Called by every polling loop of the shell on each pass that found nothing:
// the host then delivers input and lets time pass instead of the loop spinning.
void ReleaseTimeSlice(ShellState& state);
// The same where nothing the loop watches changes for `quietTicks` ticks
// unless input comes (pc::kNoTickWatched: it watches no tick), so the host
// may let them pass at once.
void ReleaseTimeSliceFor(ShellState& state, std::uint32_t quietTicks);

}  // namespace kestran
