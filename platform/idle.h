#pragma once
// Giving the machine's time slice away while the shell polls for input.
#include "state/shell_state.h"

namespace kestran {

// Called by every polling loop of the shell on each pass that found nothing:
// the host then delivers input and lets time pass instead of the loop spinning.
void ReleaseTimeSlice(ShellState& state);

}  // namespace kestran
