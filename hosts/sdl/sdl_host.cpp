#include "hosts/sdl/sdl_host.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/common/ending_signals.h"
#include "hosts/common/terminal_text.h"
#include "pc/code_page_437.h"
#include "pc/key_words.h"
#include "pc/machine.h"

namespace kestran::sdl {

namespace {
constexpr std::int64_t kMillisecond = 1'000'000;
// The text mode's blinking characters change phase this often.
constexpr std::int64_t kBlinkNs = 229 * kMillisecond;
// Without an efficient wait for events, the host looks for them this often.
constexpr int kPollMs = 20;
// The longest sleep: a little over the clock's second (19 ticks), so that a
// shell waiting for its next redraw wakes once for it.
constexpr int kLongestSleepMs = 1100;
// While the audio device is open, the host looks at it this often, so that
// it is closed soon after the silence begins.
constexpr int kAudioLookMs = 250;
// The window system is asked for events at most this often outside a wait.
constexpr std::int64_t kPumpGapNs = 2 * kMillisecond;
constexpr auto kTickNs = static_cast<std::int64_t>(kNanosecondsPerTick);
// Ticks missed while the shell drew (a paced wallpaper) follow one per wait
// up to this many; beyond them they are forgiven, so that a long Show Paper
// does not bring the idle limit at once when the desktop comes back.
constexpr std::uint64_t kMostTicksBehind = 18;

pc::InputKind KindOf(const HostInput& input) {
  switch (input.kind) {
    case InputKind::MoveTo:
    case InputKind::MoveBy:
    case InputKind::Button:
      return pc::InputKind::Mouse;
    case InputKind::Key:
    case InputKind::Alt:
      break;
  }
  return pc::InputKind::Key;
}

std::string TrimmedLine(std::string_view text) {
  std::size_t length = text.size();
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
  return std::string(text.substr(0, length));
}

int ButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}
}  // namespace

SdlHost::SdlHost(const WindowOptions& options, TapeRecorder* recorder, std::ostream* soundLog)
    : options_(options), recorder_(recorder), presenter_(options), speaker_(soundLog) {
  startNs_ = Now();
  schedule_.Start(startNs_);
  terminalText_ = isatty(STDOUT_FILENO) != 0;
  terminalKeys_ = terminalText_ && isatty(STDIN_FILENO) != 0;
}

SdlHost::~SdlHost() = default;

std::int64_t SdlHost::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool SdlHost::UsesTerminalKeys(const pc::Machine& machine) const {
  return terminalKeys_ && !presenter_.IsOpen() && machine.VideoModeNumber() != pc::kGraphicsMode;
}

// --- The window ---------------------------------------------------------

void SdlHost::EnsureWindow() {
  if (presenter_.IsOpen()) return;
  terminal_.Restore();
  presenter_.Open();
  // Set once the window has its connection: SDL's own set-up would replace it.
  if (onDisplayLost_) displayLossWatch_.emplace(onDisplayLost_);
  // A window just opened holds nothing the user did: its first frame is
  // shown before the window system is asked for events (its answers about
  // focus, keymap and pointer take a dozen round trips).
  lastPumpNs_ = Now();
}

void SdlHost::AfterFirstFrame() {
  afterFirstFrameDone_ = true;
  // Hiding the host's pointer makes X11 look for a themed blank cursor
  // through the cursor themes' files: the first frame does not wait for it.
  presenter_.HideHostPointer();
  gamepads_.Start();
}

// --- Input ----------------------------------------------------------------

void SdlHost::Push(const HostInput& input) {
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

void SdlHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      CloseAsked();
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          CloseAsked();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          presenter_.SurfaceChanged();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          presenter_.Exposed();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          translated_.clear();
          keys_.ReleaseAll(translated_);
          for (const HostInput& input : translated_) Push(input);
          // A captured mouse is let go while the user works elsewhere.
          if (!presenter_.Fullscreen()) presenter_.ReleaseMouse();
          break;
        default:
          break;
      }
      return;
    case SDL_MOUSEMOTION:
      if (presenter_.RelativeMouse()) {
        if (presenter_.MouseCaptured()) Push(HostInput::MoveBy(event.motion.xrel, event.motion.yrel));
      } else {
        const PicturePoint point = presenter_.PicturePointAt(event.motion.x, event.motion.y);
        Push(HostInput::MoveTo(point.x, point.y));
      }
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = ButtonOf(event.button.button);
      if (button < 0) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (presenter_.RelativeMouse() && !presenter_.MouseCaptured()) {
        // The click that takes the mouse back is not the shell's.
        if (down) presenter_.CaptureMouse();
        return;
      }
      if (!presenter_.RelativeMouse()) {
        const PicturePoint point = presenter_.PicturePointAt(event.button.x, event.button.y);
        Push(HostInput::MoveTo(point.x, point.y));
      }
      Push(HostInput::Button(button, down));
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // F11 is the window's own key, as in other programs: full screen or
      // not. The shell has no use for it.
      if (event.key.keysym.sym == SDLK_F11 && (event.key.keysym.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT)) == 0) {
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) presenter_.ToggleFullscreen();
        return;
      }
      break;
    default:
      break;
  }
  if (gamepads_.Handle(event)) return;
  translated_.clear();
  keys_.Translate(event, translated_);
  for (const HostInput& input : translated_) Push(input);
}

void SdlHost::CloseAsked() {
  if (!options_.closeAsksPassword) {
    quit_ = true;
    return;
  }
  // Where an access password guards leaving, closing the window is Esc: on
  // the desktop that is EXIT, which asks for it (in an accessory it closes
  // the accessory first).
  static const std::uint16_t kEsc = pc::WordForKeyName("Esc").value_or(0x011B);
  Push(HostInput::Key(kEsc));
}

void SdlHost::Gather(pc::Machine& machine) {
  if (UsesTerminalKeys(machine)) {
    std::vector<std::uint16_t> words;
    terminal_.Read(0, words);
    for (std::uint16_t word : words) Push(HostInput::Key(word));
  } else {
    EnsureWindow();
    presenter_.RefreshIfStale();
    // Asking the window system costs a few system calls; right after the
    // last time (the shell polls again at once) it has nothing new, and the
    // wait for events asks it anyway.
    const std::int64_t now = Now();
    if (now - lastPumpNs_ >= kPumpGapNs) {
      SDL_PumpEvents();
      lastPumpNs_ = now;
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event);
  }
  if (quit_) throw WindowClosed{};
  common::StopIfSignalled();
}

bool SdlHost::Apply(pc::Machine& machine, const HostInput& input) {
  pc::MouseDriver& mouse = machine.Mouse();
  if (recorder_ != nullptr) recorder_->Elapsed(machine.TicksSinceReady());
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
      return true;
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
      return true;
    }
    case InputKind::Button:
      mouse.SetButton(input.button, input.down ? pc::ButtonState::Down : pc::ButtonState::Up);
      if (recorder_ != nullptr) recorder_->Button(input.button, input.down);
      return true;
    case InputKind::Alt:
      if (input.down) {
        machine.Keyboard().AltPressed();
      } else {
        machine.Keyboard().AltReleased();
      }
      if (recorder_ != nullptr) recorder_->Alt(input.down);
      return true;
  }
  return false;
}

bool SdlHost::NextInput(pc::Machine& machine, pc::ReadyPoint point) {
  if (point == pc::ReadyPoint::TimeWait) return false;
  Gather(machine);
  ShowHurriedLaying(machine);
  while (!pending_.empty()) {
    // Without a mouse driver nothing reads the mouse: the screen saver's
    // looks would never take a pointer move or a button, which would hold
    // back every key typed after it. It is dropped, and never recorded.
    if (!options_.machine.mouseDriver && KindOf(pending_.front()) == pc::InputKind::Mouse) {
      pending_.pop_front();
      continue;
    }
    if (!pc::PointTakes(point, KindOf(pending_.front()))) return false;
    const HostInput input = pending_.front();
    pending_.pop_front();
    // A move that changes nothing is no input; the next one may be.
    if (Apply(machine, input)) return true;
  }
  return false;
}

// --- Time -------------------------------------------------------------------

void SdlHost::GiveTick(pc::Machine& machine, std::uint32_t ticks) {
  machine.AdvanceTicks(ticks);
  schedule_.TickGiven(ticks);
}

void SdlHost::Sleep(const pc::Machine& machine, std::int64_t deadlineNs) {
  const std::int64_t now = Now();
  std::int64_t left = deadlineNs - now;
  if (left <= 0) return;
  // Once the sound has run out, the host wakes when its silence lets the
  // audio device go, not up to a look's interval later.
  const std::int64_t closeDue = speaker_.CloseDueNs();
  if (closeDue >= 0) left = std::min(left, std::max<std::int64_t>(closeDue - now, kMillisecond));
  const int longest = speaker_.DeviceOpen() ? kAudioLookMs : kLongestSleepMs;
  const int ms = static_cast<int>(std::min<std::int64_t>((left + kMillisecond - 1) / kMillisecond, longest));
  if (UsesTerminalKeys(machine)) {
    std::vector<std::uint16_t> words;
    terminal_.Read(ms, words);
    for (std::uint16_t word : words) Push(HostInput::Key(word));
    return;
  }
  // With a gamepad connected SDL has to look at it often; so do we, but no
  // more than the eye needs.
  if (presenter_.EfficientWait() && !Gamepads::AnyConnected()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms) != 0) Handle(event);
  } else {
    SDL_Delay(static_cast<Uint32>(std::min(ms, kPollMs)));
    SDL_PumpEvents();
  }
  lastPumpNs_ = Now();
}

void SdlHost::Idle(pc::Machine& machine, pc::WaitKind kind) {
  common::StopIfSignalled();
  ShowHurriedLaying(machine);
  pacing_.Stop();
  graphicsLines_.clear();
  if (kind == pc::WaitKind::Input) {
    schedule_.Forgive(Now(), kMostTicksBehind);
    // The shell shows nothing new for its quiet ticks unless input comes: the
    // host sleeps until input or the last of them and gives the ticks due in
    // one step (a text screen's cursor blinks, so there it wakes each tick).
    const std::uint32_t quiet =
        machine.VideoModeNumber() == pc::kGraphicsMode ? machine.QuietTicks() : 1;
    for (;;) {
      Gather(machine);
      const std::int64_t now = Now();
      const std::uint64_t due = schedule_.Behind(now);
      // Input that came in is taken where the shell next looks or waits,
      // after the ticks that passed before it.
      if (!pending_.empty() && (due == 0 || quiet == 1)) return;
      if (due > 0) {
        GiveTick(machine, static_cast<std::uint32_t>(std::min<std::uint64_t>(due, quiet)));
        return;
      }
      Settle(machine, now);
      Sleep(machine, schedule_.DueNs(quiet));
    }
  }
  // A tick wait looks at no input before its end: the host sleeps through the
  // rest of it (events still gathered as they come) and gives its ticks in
  // one step, when the last of them is due. Each of its ticks lasts at least
  // a tick of real time even when the PC runs behind, so that what the shell
  // shows for a few ticks is seen. A text screen's cursor blinks meanwhile,
  // so there it wakes each tick.
  const std::uint32_t ticks = machine.VideoModeNumber() == pc::kGraphicsMode ? machine.QuietTicks() : 1;
  const std::int64_t deadline = std::max(schedule_.DueNs(ticks), lastTickWaitNs_ + ticks * kTickNs);
  for (;;) {
    Gather(machine);
    const std::int64_t now = Now();
    if (now >= deadline) {
      GiveTick(machine, ticks);
      lastTickWaitNs_ = now;
      return;
    }
    Settle(machine, now);
    Sleep(machine, deadline);
  }
}

void SdlHost::ShowHurriedLaying(const pc::Machine& machine) {
  // A laying finished at once for a key or a click is shown before the
  // input acts.
  if (!pacing_.Hurried()) return;
  PresentIfChanged(machine, Now());
  pacing_.Stop();
}

bool SdlHost::InputEndsLaying() const {
  return std::any_of(pending_.begin(), pending_.end(), EndsPacedLaying);
}

void SdlHost::ImagePut(pc::Machine& machine) {
  // Only a laying that the shell marks as the point is paced, and only
  // until a key or a click comes.
  if (options_.fast || machine.VideoModeNumber() != pc::kGraphicsMode || !machine.LayingPaced()) return;
  if (pacing_.Hurried()) return;
  // The first desktop may be drawn before the shell first waits (the notice's
  // key came from the terminal): it is seen being built too.
  EnsureWindow();
  std::int64_t now = Now();
  const std::int64_t target = pacing_.Put(now);
  // Input that comes meanwhile waits for the shell's next look; time does
  // not move while the shell draws. A key or a click finishes the laying.
  Gather(machine);
  // A laying that runs behind its pace (a loaded machine) never sleeps: the
  // audio device is still looked at on time, so that the silence lets it go.
  if (speaker_.DeviceOpen() && now - lastAudioLookNs_ >= kAudioLookMs * kMillisecond) {
    speaker_.Play(now);
    lastAudioLookNs_ = now;
  }
  if (InputEndsLaying()) {
    pacing_.Hurry();
    return;
  }
  // The puts sleep to their pace once they are a frame ahead of it, and the
  // picture is shown before each such sleep: about 60 times a second, as
  // often as a sleep for each put would show it, without waking for each.
  // A few puts alone (the screen saver's) are drawn and shown at the next wait.
  if (target - now >= PutPacing::kFrameNs) {
    PresentIfChanged(machine, now);
    // A drawing that takes a while (a wallpaper pattern) still sounds what
    // the shell sounded, and lets the audio device go after the silence.
    speaker_.Play(now);
    lastAudioLookNs_ = now;
    while (target - (now = Now()) >= kMillisecond) {
      Sleep(machine, target);
      Gather(machine);
      if (InputEndsLaying()) {
        pacing_.Hurry();
        return;
      }
    }
  }
  pacing_.PutDone(Now());
}

// --- Output -----------------------------------------------------------------

void SdlHost::Settle(pc::Machine& machine, std::int64_t nowNs) {
  PresentIfChanged(machine, nowNs);
  // For the start-up benchmark: the first frame is all it waits for.
  if (options_.endAfterFirstFrame && presenter_.FramesPresented() > 0) throw WindowClosed{};
  speaker_.Play(nowNs);
  if (presenter_.FramesPresented() > 0 && !afterFirstFrameDone_) AfterFirstFrame();
}

void SdlHost::PresentIfChanged(const pc::Machine& machine, std::int64_t nowNs) {
  const bool blink = (nowNs - startNs_) / kBlinkNs % 2 == 0;
  presenter_.PresentIfChanged(machine, blink);
}

void SdlHost::WriteOut(const std::string& text) const {
  // Where standard output carries the launched command alone, the text the
  // window shows goes to standard error.
  std::FILE* out = options_.standardOutputForCommand && !terminalText_ ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

void SdlHost::TextLine(std::string_view text, std::span<const std::uint8_t> attributes, pc::ScreenMode mode) {
  if (mode == pc::ScreenMode::Graphics) {
    graphicsLines_.push_back(TrimmedLine(text));
    return;
  }
  WriteOut((terminalText_ ? AnsiLine(text, attributes) : common::TerminalLine(TrimmedLine(text))) + "\n");
}

void SdlHost::ConsoleWrite(std::string_view text) {
  WriteOut(common::TerminalConsoleText(text));
  // The shell has written its message to the console itself (a sub-menu
  // that cannot be opened): the terminal has it once already.
  graphicsLines_.clear();
}

void SdlHost::ErrorWrite(std::string_view text) {
  // On a terminal the message is there already, from the text screen.
  if (terminalText_) return;
  const std::string line = common::TerminalConsoleText(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void SdlHost::Bell(pc::Machine& machine) {
  if (terminalText_) WriteOut("\a");
  speaker_.Bell(machine.Ticks());
}

void SdlHost::SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) { speaker_.Started(machine.Ticks(), divisor); }

void SdlHost::SpeakerStopped(pc::Machine& machine) { speaker_.Stopped(machine.Ticks()); }

void SdlHost::Finish(pc::Machine& machine) {
  if (recorder_ != nullptr) recorder_->Finish(machine.TicksSinceReady());
  // A message on the graphics screen (a sub-menu that cannot be opened)
  // would vanish with the window.
  if (machine.VideoModeNumber() == pc::kGraphicsMode) {
    for (const std::string& line : graphicsLines_) {
      if (!line.empty()) WriteOut(common::TerminalLine(line) + "\n");
    }
  }
  graphicsLines_.clear();
  terminal_.Restore();
}

}  // namespace kestran::sdl
