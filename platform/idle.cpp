/*
 * Both functions hand control to the machine as a wait for input; the second adds a quiet-tick
 * bound.
 */
#include "platform/idle.h"

#include "pc/machine.h"
#include "state/forbidden.h"

namespace kestran {

void ReleaseTimeSlice(ShellState& state) { state.machine->ReleaseTimeSlice(pc::WaitKind::Input); }

void ReleaseTimeSliceFor(ShellState& state, std::uint32_t quietTicks) {
  state.machine->ReleaseTimeSlice(pc::WaitKind::Input, quietTicks);
}

}  // namespace kestran
