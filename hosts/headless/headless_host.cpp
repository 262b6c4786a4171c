#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "hosts/common/ending_signals.h"
#include "hosts/common/terminal_text.h"
#include "hosts/headless/png_file.h"
#include "pc/machine.h"
#include "pc/screen_output.h"

namespace kestran::headless {

namespace {
constexpr double kTimerInputHz = 1193182.0;

std::string TrimRightBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}
}  // namespace

HeadlessHost::HeadlessHost(common::Tape tape, HeadlessOptions options) : tape_(std::move(tape)), options_(std::move(options)) {}

namespace {
pc::InputKind KindOf(const common::TapeStep& step) {
  switch (step.kind) {
    case common::StepKind::Move:
    case common::StepKind::Press:
    case common::StepKind::Release:
      return pc::InputKind::Mouse;
    default:
      return pc::InputKind::Key;
  }
}
}  // namespace

void HeadlessHost::TakeShotsAndWaits(pc::Machine& machine, bool shotsToo) {
  while (waitLeft_ == 0 && next_ < tape_.steps.size()) {
    const common::TapeStep& step = tape_.steps[next_];
    if (step.kind == common::StepKind::Shot) {
      if (!shotsToo) return;
      common::StopIfSignalled();
      ++next_;
      Shot(machine, step.name);
    } else if (step.kind == common::StepKind::Wait) {
      ++next_;
      waitLeft_ = step.ticks;
      pollsSinceStep_ = 0;
      ticksWithoutStep_ = 0;
    } else {
      return;
    }
  }
}

bool HeadlessHost::NextInput(pc::Machine& machine, pc::ReadyPoint point) {
  // A tape of many steps is played at looks and input waits without a tick
  // between them: an ending signal is heeded here too.
  common::StopIfSignalled();
  // A `wait` lasts its time whatever the shell does meanwhile; it may begin
  // where the shell waits on the clock, so a tape can photograph what a tick
  // wait shows.
  const bool look = point == pc::ReadyPoint::KeyboardLook || point == pc::ReadyPoint::MouseLook;
  if (shotsAfterWait_) {
    if (look) return false;
    shotsAfterWait_ = false;
    TakeShotsAndWaits(machine, true);
  }
  TakeShotsAndWaits(machine, point != pc::ReadyPoint::TimeWait);
  if (waitLeft_ > 0 || next_ >= tape_.steps.size()) return false;
  const common::TapeStep& step = tape_.steps[next_];
  if (!pc::PointTakes(point, KindOf(step))) return false;
  ++next_;
  pollsSinceStep_ = 0;
  ticksWithoutStep_ = 0;
  Apply(machine, step);
  if (options_.afterStep) options_.afterStep(machine, step);
  return true;
}

void HeadlessHost::Idle(pc::Machine& machine, pc::WaitKind kind) {
  if (options_.onIdle) options_.onIdle(machine);
  LetTimePass(machine, kind);
}

void HeadlessHost::LetTimePass(pc::Machine& machine, pc::WaitKind kind) {
  common::StopIfSignalled();
  ++idleCalls_;
  if (options_.mostPollsPerStep != 0 && ++pollsSinceStep_ > options_.mostPollsPerStep) throw TapeRanOut{};
  // Time passes only while the shell waits: one tick per wait, or the quiet
  // ticks of a `wait` or of a wait on the clock at once.
  if (shotsAfterWait_) {
    shotsAfterWait_ = false;
    TakeShotsAndWaits(machine, true);
  }
  if (waitLeft_ > 0) {
    // Ticks the shell does not watch pass at once: a long wait costs no
    // more than the redraws it shows.
    const std::uint32_t ticks = std::min(waitLeft_, machine.QuietTicks());
    machine.AdvanceTicks(ticks);
    waitLeft_ -= ticks;
    if (waitLeft_ == 0) {
      shotsAfterWait_ = next_ < tape_.steps.size() && tape_.steps[next_].kind == common::StepKind::Shot;
      if (!shotsAfterWait_) TakeShotsAndWaits(machine, false);
    }
    return;
  }
  // No step is given during a wait on the clock (the next one is an input
  // step, or a shot taken where the shell is ready for input): the rest of
  // the wait passes at once. An input wait takes the next step at its next poll.
  std::uint32_t ticks = kind == pc::WaitKind::Time ? machine.QuietTicks() : 1;
  const bool ended = next_ >= tape_.steps.size();
  // Nothing left to read: a wait for input ends the run.
  if (ended && kind == pc::WaitKind::Input && machine.NothingNewWaiting()) throw TapeRanOut{};
  // A shell that only waits on the clock (or waits with keys it never reads)
  // ends the run after an hour of virtual time with no step given instead of
  // hanging: after the tape's end, or when its next step is one the shell
  // never takes, which would hold the tape still for ever.
  if (ticksWithoutStep_ >= kClockOnlyBoundTicks) throw TapeRanOut{ended ? 0 : tape_.steps[next_].line};
  ticks = std::min(ticks, kClockOnlyBoundTicks - ticksWithoutStep_);
  ticksWithoutStep_ += ticks;
  machine.AdvanceTicks(ticks);
}

void HeadlessHost::Apply(pc::Machine& machine, const common::TapeStep& step) {
  switch (step.kind) {
    case common::StepKind::Key:
      machine.Keyboard().KeyPressed(step.keyWord);
      break;
    case common::StepKind::Move:
      machine.Mouse().MoveTo(step.x, step.y);
      break;
    case common::StepKind::Press:
      machine.Mouse().SetButton(step.button, pc::ButtonState::Down);
      break;
    case common::StepKind::Release:
      machine.Mouse().SetButton(step.button, pc::ButtonState::Up);
      break;
    case common::StepKind::HoldAlt:
      machine.Keyboard().AltPressed();
      break;
    case common::StepKind::LetAlt:
      machine.Keyboard().AltReleased();
      break;
    case common::StepKind::Wait:
    case common::StepKind::Shot:
      break;  // taken by TakeShotsAndWaits
  }
}

void HeadlessHost::Shot(pc::Machine& machine, const std::string& name) {
  pc::Frame frame;
  pc::RenderScreen(machine, frame);
  const std::string path = (std::filesystem::path(options_.shotsDirectory) / (name + ".png")).string();
  const std::string failure = WritePng(path, frame);
  // A write that an ending signal broke into (a FIFO read slowly) is no
  // failure of the shot: the run ends for the signal, without a message.
  if (!failure.empty()) common::StopIfSignalled();
  if (!failure.empty()) {
    // One line for the first failure; the run goes on and ends non-zero.
    if (!shotFailed_ && options_.errors != nullptr) {
      *options_.errors << "kestran: shot " << name << ": " << common::HostTextShown(failure, 1024) << "\n";
    }
    shotFailed_ = true;
    return;
  }
  shotsWritten_.push_back(path);
}

void HeadlessHost::TextLine(std::string_view text, std::span<const std::uint8_t> attributes, pc::ScreenMode mode) {
  (void)attributes;
  if (mode == pc::ScreenMode::Graphics) return;  // drawn on the graphics screen only
  std::string line = TrimRightBlanks(std::string(text));
  textLines_.push_back(line);
  if (options_.textOutput == nullptr) return;
  const std::string shown = common::TerminalLine(line) + "\n";
  *options_.textOutput << shown << std::flush;
  NoteConsoleText(shown);
}

void HeadlessHost::NoteConsoleText(const std::string& shown) {
  // The shell puts a message on the screen and then copies it to standard
  // error: where both are one stream (--handoff print), the copy is left out.
  if (options_.textOutput != options_.fatalMessages) return;
  consoleSinceError_ += shown;
  if (consoleSinceError_.size() > kConsoleKept) consoleSinceError_.erase(0, consoleSinceError_.size() - kConsoleKept);
}

// DOS ends lines with CR LF; standard output and standard error end them with LF.
void HeadlessHost::ConsoleWrite(std::string_view text) {
  if (options_.textOutput == nullptr) return;
  const std::string shown = common::TerminalConsoleText(text);
  *options_.textOutput << shown << std::flush;
  NoteConsoleText(shown);
}

void HeadlessHost::ErrorWrite(std::string_view text) {
  if (options_.fatalMessages == nullptr) return;
  const std::string shown = common::TerminalConsoleText(text);
  const bool written = options_.textOutput == options_.fatalMessages && consoleSinceError_.ends_with(shown);
  consoleSinceError_.clear();
  if (!written) *options_.fatalMessages << shown << std::flush;
}

void HeadlessHost::Bell(pc::Machine& machine) {
  if (options_.soundLog != nullptr) *options_.soundLog << machine.Ticks() << " bell\n" << std::flush;
}

void HeadlessHost::SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) {
  if (!toneStart_) toneStart_ = machine.Ticks();
  toneDivisor_ = divisor;
}

void HeadlessHost::SpeakerStopped(pc::Machine& machine) {
  if (!toneStart_) return;
  if (options_.soundLog != nullptr) {
    // A divisor of 0 counts as 65536, as the timer does.
    const double divide = toneDivisor_ == 0 ? 65536.0 : static_cast<double>(toneDivisor_);
    const long frequency = std::lround(kTimerInputHz / divide);
    const std::uint32_t now = machine.Ticks();
    const std::uint32_t length = now >= *toneStart_ ? now - *toneStart_ : now + pc::kTicksPerDay - *toneStart_;
    *options_.soundLog << *toneStart_ << " " << frequency << " " << length << "\n" << std::flush;
  }
  toneStart_.reset();
}

}  // namespace kestran::headless
