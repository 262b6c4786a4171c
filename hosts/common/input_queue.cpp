#include "hosts/common/input_queue.h"

#include <algorithm>

#include "hosts/common/tape_recorder.h"
#include "pc/machine.h"

namespace kestran::common {

void InputQueue::Push(const HostInput& input) {
  // Pointer moves that no look has taken yet: only the latest place counts,
  // and motions add up.
  if (!pending_.empty()) {
    HostInput& last = pending_.back();
    if (input.kind == InputKind::MoveTo && last.kind == InputKind::MoveTo) {
      last = input;
      return;
    }
    if (input.kind == InputKind::MoveBy && last.kind == InputKind::MoveBy) {
      last.x += input.x;
      last.y += input.y;
      return;
    }
  }
  pending_.push_back(input);
}

bool InputQueue::AnyEndsPacedLaying() const {
  return std::any_of(pending_.begin(), pending_.end(), EndsPacedLaying);
}

bool InputQueue::GiveNext(pc::Machine& machine, pc::ReadyPoint point) {
  while (!pending_.empty()) {
    const pc::InputKind kind = KindOf(pending_.front());
    // (The screen saver's looks would never take a pointer move or a button,
    // which would hold back every key typed after it; it is never recorded.)
    if (!mouseDriver_ && kind == pc::InputKind::Mouse) {
      pending_.pop_front();
      continue;
    }
    if (!pc::PointTakes(point, kind)) return false;
    const HostInput input = pending_.front();
    pending_.pop_front();
    // A move that changes nothing is no input; the next one may be.
    if (Apply(machine, input)) return true;
  }
  return false;
}

void InputQueue::RecordTicks(const pc::Machine& machine) {
  if (recorder_ == nullptr) return;
  const std::uint32_t ready = machine.TicksSinceReady();
  recorder_->Finish(ready - ticksRecorded_);
  ticksRecorded_ = ready;
}

bool InputQueue::Apply(pc::Machine& machine, const HostInput& input) {
  pc::MouseDriver& mouse = machine.Mouse();
  if (recorder_ != nullptr) recorder_->Elapsed(machine.TicksSinceReady() - ticksRecorded_);
  switch (input.kind) {
    case InputKind::Key:
      machine.Keyboard().KeyPressed(input.word);
      if (recorder_ != nullptr) {
        // A key typed at a password prompt is part of a password: never written.
        if (machine.PasswordPromptOpen()) {
          recorder_->PasswordKey();
        } else {
          recorder_->Key(input.word);
        }
      }
      break;
    case InputKind::MoveTo:
    case InputKind::MoveBy: {
      const int x = mouse.X();
      const int y = mouse.Y();
      if (input.kind == InputKind::MoveTo) {
        if (input.x == x && input.y == y) return false;
        mouse.MoveTo(input.x, input.y);
      } else {
        mouse.MoveByMickeys(input.x, input.y);
      }
      if (mouse.X() == x && mouse.Y() == y) return false;
      if (recorder_ != nullptr) recorder_->Move(mouse.X(), mouse.Y());
      break;
    }
    case InputKind::Button:
      mouse.SetButton(input.button, input.down ? pc::ButtonState::Down : pc::ButtonState::Up);
      if (recorder_ != nullptr) recorder_->Button(input.button, input.down);
      break;
    case InputKind::Alt:
      if (input.down) {
        machine.Keyboard().AltPressed();
      } else {
        machine.Keyboard().AltReleased();
      }
      if (recorder_ != nullptr) recorder_->Alt(input.down);
      break;
  }
  ticksRecorded_ = 0;
  return true;
}

}  // namespace kestran::common
