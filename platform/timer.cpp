#include "platform/timer.h"

#include "pc/machine.h"
#include "platform/keyboard.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::uint64_t kSecondsPerDay = 86400;

std::uint32_t ReadTicks(pc::Machine& machine) {
  return machine.Read32(pc::kBiosDataSegment, pc::kTickCounter);
}

// Ticks from `earlier` to `later`, across the restart at midnight. Waits add
// these up rather than compare absolute counts, so none of them hangs when
// the day ends during it.
std::uint32_t TicksBetween(std::uint32_t earlier, std::uint32_t later) {
  return later >= earlier ? later - earlier : later + pc::kTicksPerDay - earlier;
}
}  // namespace

std::int32_t TickCount(ShellState& state) { return static_cast<std::int32_t>(ReadTicks(*state.machine)); }

void WaitTicks(ShellState& state, std::int16_t n) {
  if (n <= 0) return;
  pc::Machine& machine = *state.machine;
  const auto wanted = static_cast<std::uint32_t>(n);
  std::uint32_t last = ReadTicks(machine);
  std::uint32_t passed = 0;
  while (passed < wanted) {
    // Nothing happens here before the wait is over, input or not: the host
    // may let the rest of it pass at once.
    machine.ReleaseTimeSlice(pc::WaitKind::Time, wanted - passed);
    const std::uint32_t now = ReadTicks(machine);
    passed += TicksBetween(last, now);
    last = now;
  }
}

void PauseSeconds(ShellState& state, std::int32_t n) {
  pc::Machine& machine = *state.machine;
  const std::uint64_t seconds = static_cast<std::uint32_t>(n);
  const std::uint64_t wanted = seconds * pc::kTicksPerDay / kSecondsPerDay;
  std::uint32_t last = ReadTicks(machine);
  std::uint64_t passed = 0;
  while (KeysWaiting(state) == 0 && (seconds == 0 || passed < wanted)) {
    const std::uint64_t left = wanted - passed;
    machine.ReleaseTimeSlice(pc::WaitKind::Input,
                             seconds == 0 || left >= pc::kNoTickWatched ? pc::kNoTickWatched
                                                                        : static_cast<std::uint32_t>(left));
    const std::uint32_t now = ReadTicks(machine);
    passed += TicksBetween(last, now);
    last = now;
  }
}

}  // namespace kestran
