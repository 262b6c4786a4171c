#include "hosts/web/web_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "hosts/common/tone_generator.h"
#include "pc/addresses.h"
#include "pc/code_page_437.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace kestran::web {

namespace {
// The text mode's blinking characters change phase this often.
constexpr double kBlinkMs = 229.0;

std::int64_t Nanoseconds(double ms) { return static_cast<std::int64_t>(std::llround(ms * 1e6)); }
double Milliseconds(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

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

WebHost::WebHost(Page& page, WebHostOptions options)
    : RealTimeHost(!options.fast, common::InputQueue()), page_(page), options_(std::move(options)) {
  if (options_.recording != nullptr) {
    recorder_.emplace(*options_.recording);
    Input() = common::InputQueue(true, &*recorder_);
  }
  startMs_ = page_.NowMs();
  Schedule().Start(Nanoseconds(startMs_));
  LookAtPaper();
}

// --- Input ------------------------------------------------------------------

void WebHost::Handle(const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::PointerMove:
      Input().Push(common::HostInput::MoveTo(event.x, event.y));
      return;
    case PageEventKind::PointerButton:
      if (event.button < 0 || event.button > 2) return;
      Input().Push(common::HostInput::MoveTo(event.x, event.y));
      Input().Push(common::HostInput::Button(event.button, event.down));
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
      for (const common::HostInput& input : translated_) Input().Push(input);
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

std::int64_t WebHost::NowNs() const { return Nanoseconds(page_.NowMs()); }

void WebHost::SleepUntil(const pc::Machine& machine, std::int64_t deadlineNs) {
  (void)machine;
  // The schedule rounds a tick's time down to its nanosecond: a wake-up
  // there would find the tick not yet due and wait again for nothing.
  const double left = Milliseconds(deadlineNs + 1) - page_.NowMs();
  if (left > 0) page_.Wait(left);
}

void WebHost::Show(const pc::Machine& machine, std::int64_t nowNs) {
  (void)nowNs;
  Present(machine);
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
      Input().RecordTicks(machine);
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

void WebHost::Settle(pc::Machine& machine, pc::WaitKind kind, std::int64_t nowNs) {
  (void)nowNs;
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
  page_.Tone(common::SpeakerFrequency(divisor));
}

void WebHost::SpeakerStopped(pc::Machine& machine) {
  (void)machine;
  page_.Silence();
}

void WebHost::Finish(pc::Machine& machine) {
  Input().RecordTicks(machine);
  page_.Silence();
  LookAtPaperAfterWrites(machine);
}

}  // namespace kestran::web
