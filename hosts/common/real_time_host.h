#pragma once
// The door to the virtual PC (pc::HostPort) of a host that runs in real time
// (the window, the web page): the PC's input rule over the host's input
// queue, the idle tick loop that gives the PC its ticks as real time says
// they are due, and the pace of a wallpaper laying that the shell marks as
// the point. A host built on it brings what is its own: a clock, a source of
// events, a present and a sleep (and its speaker, through the door's other calls).
//
// Time: the PC gets one timer tick per wait of the shell when real time says
// one is due, and the host sleeps until then (or until input comes). When the
// shell was busy for longer than a tick, the ticks it missed follow one per
// wait without sleeping, up to kMostTicksBehind; beyond that they are
// forgiven. Over the quiet ticks of an input wait (Machine::QuietTicks) the
// host sleeps until input or the last of them and gives the ones due in one
// step; a tick wait is slept through and its ticks given at its end, each
// lasting at least a tick of real time.
#include <cstdint>

#include "hosts/common/input_queue.h"
#include "hosts/common/put_pacing.h"
#include "hosts/common/tick_schedule.h"
#include "pc/host_port.h"

namespace kestran::common {

class RealTimeHost : public pc::HostPort {
 public:
  // Ticks missed while the shell drew follow one per wait up to this many.
  static constexpr std::uint64_t kMostTicksBehind = 18;

  // `pacedLayings`: false (--fast) lays every wallpaper at drawing speed.
  RealTimeHost(bool pacedLayings, InputQueue input) : pacedLayings_(pacedLayings), input_(std::move(input)) {}

  bool NextInput(pc::Machine& machine, pc::ReadyPoint point) override;
  void Idle(pc::Machine& machine, pc::WaitKind kind) override;
  void ImagePut(pc::Machine& machine) override;

 protected:
  // The host's real time, in nanoseconds.
  virtual std::int64_t NowNs() const = 0;
  // The host's events into Input(); may end the run (a closed window, a
  // signal, a restart asked).
  virtual void Gather(pc::Machine& machine) = 0;
  // Before a sleep of the idle loop: the picture, the sounds.
  virtual void Settle(pc::Machine& machine, pc::WaitKind kind, std::int64_t nowNs) = 0;
  // Sleeps until the deadline, or less when events come.
  virtual void SleepUntil(const pc::Machine& machine, std::int64_t deadlineNs) = 0;
  // Shows the picture where it changed.
  virtual void Show(const pc::Machine& machine, std::int64_t nowNs) = 0;
  // A paced laying shows a frame before it sleeps to its pace.
  virtual void PacedFrame(pc::Machine& machine, std::int64_t nowNs) { Show(machine, nowNs); }
  // The shell waits (before anything else of the wait).
  virtual void WaitBegins(pc::Machine& machine) { (void)machine; }
  // A paced put is about to be paced (the window opens for it if it has not).
  virtual void PacedPut(pc::Machine& machine) { (void)machine; }
  // At each paced put, after the events are gathered (a laying that runs
  // behind its pace never sleeps, so what must be looked at on time is
  // looked at here).
  virtual void DuringPacedPut(pc::Machine& machine, std::int64_t nowNs) { (void)machine, (void)nowNs; }

  InputQueue& Input() { return input_; }
  TickSchedule& Schedule() { return schedule_; }
  void GiveTicks(pc::Machine& machine, std::uint32_t ticks);

 private:
  // A laying finished at once for a key or a click is shown before the input acts.
  void ShowHurriedLaying(const pc::Machine& machine);

  bool pacedLayings_;
  InputQueue input_;
  TickSchedule schedule_;
  PutPacing pacing_;
  std::int64_t lastTickWaitNs_ = 0;
};

}  // namespace kestran::common
