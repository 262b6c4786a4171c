#include "hosts/web/web_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "hosts/sdl/tone_generator.h"
#include "pc/addresses.h"
#include "pc/code_page_437.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace kestran::web {

namespace {
// As the window host: a wallpaper pattern's 280 tiles take about 0.7 s.
constexpr double kPutMs = 700.0 / 280.0;
constexpr double kPaceGapMs = 50.0;
// While puts are paced, the picture is shown at most this often.
constexpr double kFrameMs = 16.0;
// The text mode's blinking characters change phase this often.
constexpr double kBlinkMs = 229.0;
// Ticks missed while the shell drew follow one per wait up to this many.
constexpr std::uint64_t kMostTicksBehind = 18;
const double kTickMs = sdl::kNanosecondsPerTick / 1e6;

std::int64_t Nanoseconds(double ms) { return static_cast<std::int64_t>(std::llround(ms * 1e6)); }
double Milliseconds(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

pc::InputKind KindOf(const sdl::HostInput& input) {
  switch (input.kind) {
    case sdl::InputKind::MoveTo:
    case sdl::InputKind::MoveBy:
    case sdl::InputKind::Button:
      return pc::InputKind::Mouse;
    case sdl::InputKind::Key:
    case sdl::InputKind::Alt:
      break;
  }
  return pc::InputKind::Key;
}

bool Graphics(const pc::Machine& machine) { return machine.VideoModeNumber() == pc::kGraphicsMode; }

std::string TextScreenText(const pc::Machine& machine) {
  const std::uint8_t* cells = machine.Memory() + pc::Linear(pc::kTextSegment, 0);
  std::string text;
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int column = 0; column < 80; ++column) line.push_back(static_cast<char>(cells[(row * 80 + column) * 2]));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
    text += pc::ToUtf8(line, pc::ControlCharacters::Show) + "\n";
  }
  return text;
}
}  // namespace

WebHost::WebHost(Page& page, WebHostOptions options) : page_(page), options_(std::move(options)) {
  if (options_.recording != nullptr) recorder_.emplace(*options_.recording);
  startMs_ = page_.NowMs();
  schedule_.Start(Nanoseconds(startMs_));
  LookAtPaper();
}

// --- Input ------------------------------------------------------------------

void WebHost::Push(const sdl::HostInput& input) {
  // Pointer moves that no look has taken yet: only the latest counts.
  if (!pending_.empty() && input.kind == sdl::InputKind::MoveTo && pending_.back().kind == sdl::InputKind::MoveTo) {
    pending_.back() = input;
    return;
  }
  pending_.push_back(input);
}

void WebHost::Handle(const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::PointerMove:
      Push(sdl::HostInput::MoveTo(event.x, event.y));
      return;
    case PageEventKind::PointerButton:
      if (event.button < 0 || event.button > 2) return;
      Push(sdl::HostInput::MoveTo(event.x, event.y));
      Push(sdl::HostInput::Button(event.button, event.down));
      return;
    case PageEventKind::Shot:
      shotsAsked_.push_back(event.text);
      return;
    case PageEventKind::Restart: {
      const std::size_t split = event.text.find('\n');
      restart_ = RestartAsked{event.text.substr(0, split),
                              split == std::string::npos ? std::string() : event.text.substr(split + 1)};
      return;
    }
    case PageEventKind::KeyDown:
    case PageEventKind::KeyUp:
    case PageEventKind::Blur:
      translated_.clear();
      keys_.Translate(event, translated_);
      for (const sdl::HostInput& input : translated_) Push(input);
      return;
  }
}

void WebHost::Gather(pc::Machine& machine) {
  (void)machine;
  PageEvent event;
  while (page_.TakeEvent(event)) Handle(event);
  if (restart_) {
    RestartAsked asked = std::move(*restart_);
    restart_.reset();
    throw asked;
  }
}

bool WebHost::Apply(pc::Machine& machine, const sdl::HostInput& input) {
  pc::MouseDriver& mouse = machine.Mouse();
  if (recorder_) recorder_->Elapsed(machine.TicksSinceReady() - ticksRecorded_);
  bool given = true;
  switch (input.kind) {
    case sdl::InputKind::Key:
      machine.Keyboard().KeyPressed(input.word);
      if (recorder_) {
        // A key typed at a password prompt is part of a password: never written.
        if (machine.PasswordPromptOpen()) {
          recorder_->PasswordKey();
        } else {
          recorder_->Key(input.word);
        }
      }
      break;
    case sdl::InputKind::MoveTo:
    case sdl::InputKind::MoveBy: {
      const int x = mouse.X();
      const int y = mouse.Y();
      if (input.kind == sdl::InputKind::MoveTo) {
        mouse.MoveTo(input.x, input.y);
      } else {
        mouse.MoveByMickeys(input.x, input.y);
      }
      // A move that changes nothing is no input.
      given = mouse.X() != x || mouse.Y() != y;
      if (given && recorder_) recorder_->Move(mouse.X(), mouse.Y());
      break;
    }
    case sdl::InputKind::Button:
      mouse.SetButton(input.button, input.down ? pc::ButtonState::Down : pc::ButtonState::Up);
      if (recorder_) recorder_->Button(input.button, input.down);
      break;
    case sdl::InputKind::Alt:
      if (input.down) {
        machine.Keyboard().AltPressed();
      } else {
        machine.Keyboard().AltReleased();
      }
      if (recorder_) recorder_->Alt(input.down);
      break;
  }
  if (given) ticksRecorded_ = 0;
  return given;
}

bool WebHost::NextInput(pc::Machine& machine, pc::ReadyPoint point) {
  if (point == pc::ReadyPoint::TimeWait) return false;
  Gather(machine);
  ShowHurriedLaying(machine);
  while (!pending_.empty()) {
    if (!pc::PointTakes(point, KindOf(pending_.front()))) return false;
    const sdl::HostInput input = pending_.front();
    pending_.pop_front();
    if (Apply(machine, input)) return true;
  }
  return false;
}

// --- Time -------------------------------------------------------------------

void WebHost::GiveTicks(pc::Machine& machine, std::uint32_t ticks) {
  machine.AdvanceTicks(ticks);
  schedule_.TickGiven(ticks);
}

double WebHost::DueMs(std::uint32_t ahead) const {
  // The schedule rounds a tick's time down to its nanosecond: a wake-up
  // there would find the tick not yet due and wait again for nothing.
  return Milliseconds(schedule_.DueNs(ahead) + 1);
}

void WebHost::SleepUntil(double deadlineMs) {
  const double left = deadlineMs - page_.NowMs();
  if (left > 0) page_.Wait(left);
}

void WebHost::Idle(pc::Machine& machine, pc::WaitKind kind) {
  ShowHurriedLaying(machine);
  pacingRun_ = false;
  if (kind == pc::WaitKind::Input) {
    schedule_.Forgive(Nanoseconds(page_.NowMs()), kMostTicksBehind);
    // The shell shows nothing new for its quiet ticks unless input comes:
    // the page has its thread until input or the last of them, and the
    // ticks due then are given in one step (a text screen blinks, so there
    // it wakes each tick).
    const std::uint32_t quiet = Graphics(machine) ? machine.QuietTicks() : 1;
    for (;;) {
      Gather(machine);
      const std::uint64_t due = schedule_.Behind(Nanoseconds(page_.NowMs()));
      // Input that came in is taken where the shell next looks or waits,
      // after the ticks that passed before it.
      if (!pending_.empty() && (due == 0 || quiet == 1)) return;
      if (due > 0) {
        GiveTicks(machine, static_cast<std::uint32_t>(std::min<std::uint64_t>(due, quiet)));
        return;
      }
      Settle(machine, pc::WaitKind::Input);
      SleepUntil(DueMs(quiet));
    }
  }
  // A tick wait looks at no input before its end: the page has its thread
  // until the last of its ticks is due (events gathered meanwhile), and they
  // are given in one step; each lasts at least a tick of the page's time.
  const std::uint32_t ticks = Graphics(machine) ? machine.QuietTicks() : 1;
  const double deadline = std::max(DueMs(ticks), lastTickWaitMs_ + ticks * kTickMs);
  for (;;) {
    Gather(machine);
    const double now = page_.NowMs();
    if (now >= deadline) {
      GiveTicks(machine, ticks);
      lastTickWaitMs_ = now;
      return;
    }
    Settle(machine, pc::WaitKind::Time);
    SleepUntil(deadline);
  }
}

void WebHost::ShowHurriedLaying(const pc::Machine& machine) {
  // A laying finished at once for a key or a click is shown before the
  // input acts.
  if (!pacingHurried_) return;
  Present(machine);
  pacingHurried_ = false;
  pacingRun_ = false;
}

bool WebHost::InputEndsLaying() const {
  return std::any_of(pending_.begin(), pending_.end(), sdl::EndsPacedLaying);
}

void WebHost::ImagePut(pc::Machine& machine) {
  // Only a laying that the shell marks as the point is paced, and only
  // until a key or a click comes.
  if (options_.fast || !Graphics(machine) || !machine.LayingPaced() || pacingHurried_) return;
  double now = page_.NowMs();
  if (!pacingRun_ || now - lastPutMs_ > kPaceGapMs) {
    pacingRun_ = true;
    paceStartMs_ = now;
    paceCount_ = 0;
  }
  ++paceCount_;
  const double target = paceStartMs_ + static_cast<double>(paceCount_) * kPutMs;
  // Input that comes meanwhile waits for the shell's next look; time does
  // not move while the shell draws. The puts wait for their pace once they
  // are a frame ahead of it, the picture shown before each wait. A key or a
  // click finishes the laying.
  Gather(machine);
  if (InputEndsLaying()) {
    pacingHurried_ = true;
    return;
  }
  if (target - now >= kFrameMs) {
    Present(machine);
    while (target - (now = page_.NowMs()) >= 1.0) {
      page_.Wait(target - now);
      Gather(machine);
      if (InputEndsLaying()) {
        pacingHurried_ = true;
        return;
      }
    }
  }
  lastPutMs_ = page_.NowMs();
}

// --- Output -----------------------------------------------------------------

void WebHost::Present(const pc::Machine& machine) {
  const bool blinkVisible = std::fmod((page_.NowMs() - startMs_) / kBlinkMs, 2.0) < 1.0;
  const ChangedRows changed = picture_.Update(machine, blinkVisible);
  if (changed.rows > 0) {
    page_.ShowPicture(picture_.Pixels(), picture_.Width(), picture_.Height(), changed.top, changed.rows);
    if (!Graphics(machine)) page_.ShowText(TextScreenText(machine));
  }
  const pc::MouseDriver& mouse = machine.Mouse();
  const bool shown = Graphics(machine) && mouse.Attached() && mouse.PointerVisible();
  if (shown != pointerShown_ || (shown && (mouse.X() != pointerX_ || mouse.Y() != pointerY_))) {
    pointerShown_ = shown;
    pointerX_ = mouse.X();
    pointerY_ = mouse.Y();
    page_.ShowPointer(shown, pointerX_, pointerY_);
  }
}

void WebHost::TakeShots(pc::Machine& machine) {
  for (const std::string& name : shotsAsked_) {
    if (recorder_) {
      // The ticks since the last step, then the shot, as a tape takes it.
      const std::uint32_t ready = machine.TicksSinceReady();
      recorder_->Finish(ready - ticksRecorded_);
      ticksRecorded_ = ready;
      *options_.recording << "shot " << name << "\n";
    }
    page_.ShotTaken(name);
  }
  shotsAsked_.clear();
}

void WebHost::LookAtPaper() {
  if (options_.paperPath.empty()) return;
  struct stat info {};
  const bool there = ::stat(options_.paperPath.c_str(), &info) == 0;
  const std::int64_t stamp =
      there ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec + info.st_size : -1;
  if (paperKnown_ && stamp != paperStamp_ && there) page_.PaperWritten(options_.paperPath);
  paperKnown_ = true;
  paperStamp_ = stamp;
}

void WebHost::LookAtPaperAfterWrites(pc::Machine& machine) {
  const std::uint64_t writes = machine.DosServices().Calls(pc::dos_function::kWrite);
  if (writes == writesLookedAt_) return;
  writesLookedAt_ = writes;
  LookAtPaper();
}

void WebHost::Settle(pc::Machine& machine, pc::WaitKind kind) {
  Present(machine);
  // A shot is taken where the shell waits for input, as a tape's shot after
  // an input step is.
  if (kind == pc::WaitKind::Input) TakeShots(machine);
  LookAtPaperAfterWrites(machine);
}

void WebHost::Bell(pc::Machine& machine) {
  (void)machine;
  page_.Bell();
}

void WebHost::SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) {
  (void)machine;
  page_.Tone(sdl::SpeakerFrequency(divisor));
}

void WebHost::SpeakerStopped(pc::Machine& machine) {
  (void)machine;
  page_.Silence();
}

void WebHost::Finish(pc::Machine& machine) {
  if (recorder_) {
    recorder_->Finish(machine.TicksSinceReady() - ticksRecorded_);
    ticksRecorded_ = machine.TicksSinceReady();
  }
  page_.Silence();
  LookAtPaperAfterWrites(machine);
}

}  // namespace kestran::web
