#pragma once
// The user's input as a real-time host (the window, the page) takes it,
// waiting for the shell's next look by the virtual PC's rule
// (pc::ReadyPoint): kept in the order it happened, a run of pointer moves
// as one, and given one piece at a time where the point takes it, so that
// no key is lost to the flushing of typed-ahead keys and a recorded session
// replays headless to the same pictures. Each piece given is written to the
// recorder, if there is one.
#include <cstdint>
#include <deque>

#include "hosts/common/host_input.h"
#include "pc/host_port.h"

namespace kestran::pc {
class Machine;
}

namespace kestran::common {

class TapeRecorder;

class InputQueue {
 public:
  // `mouseDriver`: the machine has one (pc::MachineOptions::mouseDriver).
  explicit InputQueue(bool mouseDriver = true, TapeRecorder* recorder = nullptr)
      : mouseDriver_(mouseDriver), recorder_(recorder) {}

  void Push(const HostInput& input);
  bool Empty() const { return pending_.empty(); }
  // A key or a click waits (see EndsPacedLaying).
  bool AnyEndsPacedLaying() const;
  // Gives the machine the next input that the point takes (one that changes
  // something); whether one was given. Where the machine has no mouse
  // driver, nothing reads the mouse: its input is let go, so that it holds
  // no key back.
  bool GiveNext(pc::Machine& machine, pc::ReadyPoint point);
  // The recording up to now: the ticks since the shell was last ready that
  // are not written yet, written.
  void RecordTicks(const pc::Machine& machine);

 private:
  // Gives one input to the machine; false when it changed nothing.
  bool Apply(pc::Machine& machine, const HostInput& input);

  std::deque<HostInput> pending_;
  bool mouseDriver_;
  TapeRecorder* recorder_;
  std::uint32_t ticksRecorded_ = 0;  // of the ticks since the shell was ready, those written already
};

}  // namespace kestran::common
