#include "hosts/common/real_time_host.h"

#include <algorithm>

#include "pc/machine.h"

namespace kestran::common {

namespace {
constexpr auto kTickNs = static_cast<std::int64_t>(kNanosecondsPerTick);
}  // namespace

void RealTimeHost::GiveTicks(pc::Machine& machine, std::uint32_t ticks) {
  machine.AdvanceTicks(ticks);
  schedule_.TickGiven(ticks);
}

bool RealTimeHost::NextInput(pc::Machine& machine, pc::ReadyPoint point) {
  if (point == pc::ReadyPoint::TimeWait) return false;
  Gather(machine);
  ShowHurriedLaying(machine);
  return input_.GiveNext(machine, point);
}

void RealTimeHost::ShowHurriedLaying(const pc::Machine& machine) {
  if (!pacing_.Hurried()) return;
  Show(machine, NowNs());
  pacing_.Stop();
}

void RealTimeHost::Idle(pc::Machine& machine, pc::WaitKind kind) {
  WaitBegins(machine);
  ShowHurriedLaying(machine);
  pacing_.Stop();
  // The shell shows nothing new for its quiet ticks (unless input comes, for
  // an input wait); a text screen's cursor blinks, so there it wakes each tick.
  const std::uint32_t quiet = machine.VideoModeNumber() == pc::kGraphicsMode ? machine.QuietTicks() : 1;
  if (kind == pc::WaitKind::Input) {
    schedule_.Forgive(NowNs(), kMostTicksBehind);
    for (;;) {
      Gather(machine);
      const std::int64_t now = NowNs();
      const std::uint64_t due = schedule_.Behind(now);
      // Input that came in is taken where the shell next looks or waits,
      // after the ticks that passed before it.
      if (!input_.Empty() && (due == 0 || quiet == 1)) return;
      if (due > 0) {
        GiveTicks(machine, static_cast<std::uint32_t>(std::min<std::uint64_t>(due, quiet)));
        return;
      }
      Settle(machine, kind, now);
      SleepUntil(machine, schedule_.DueNs(quiet));
    }
  }
  // A tick wait looks at no input before its end: events are gathered as
  // they come for the next look.
  const std::int64_t deadline = std::max(schedule_.DueNs(quiet), lastTickWaitNs_ + quiet * kTickNs);
  for (;;) {
    Gather(machine);
    const std::int64_t now = NowNs();
    if (now >= deadline) {
      GiveTicks(machine, quiet);
      lastTickWaitNs_ = now;
      return;
    }
    Settle(machine, kind, now);
    SleepUntil(machine, deadline);
  }
}

void RealTimeHost::ImagePut(pc::Machine& machine) {
  // Only a laying that the shell marks as the point is paced, and only until
  // a key or a click comes.
  if (!pacedLayings_ || machine.VideoModeNumber() != pc::kGraphicsMode || !machine.LayingPaced()) return;
  if (pacing_.Hurried()) return;
  PacedPut(machine);
  std::int64_t now = NowNs();
  const std::int64_t target = pacing_.Put(now);
  // Input that comes meanwhile waits for the shell's next look; time does
  // not move while the shell draws. A key or a click finishes the laying.
  Gather(machine);
  DuringPacedPut(machine, now);
  if (input_.AnyEndsPacedLaying()) {
    pacing_.Hurry();
    return;
  }
  // The puts sleep to their pace once they are a frame ahead of it, and the
  // picture is shown before each such sleep: about 60 times a second, as
  // often as a sleep for each put would show it, without waking for each.
  if (target - now >= PutPacing::kFrameNs) {
    PacedFrame(machine, now);
    while (target - (now = NowNs()) >= PutPacing::kMillisecond) {
      SleepUntil(machine, target);
      Gather(machine);
      if (input_.AnyEndsPacedLaying()) {
        pacing_.Hurry();
        return;
      }
    }
  }
  pacing_.PutDone(NowNs());
}

}  // namespace kestran::common
