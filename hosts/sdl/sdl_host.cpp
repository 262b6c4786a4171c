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

SdlHost::SdlHost(const WindowOptions& options, common::TapeRecorder* recorder, std::ostream* soundLog)
    : RealTimeHost(!options.fast, common::InputQueue(options.machine.mouseDriver, recorder)),
      options_(options),
      recorder_(recorder),
      presenter_(options),
      speaker_(soundLog) {
  startNs_ = Now();
  Schedule().Start(startNs_);
  terminalText_ = isatty(STDOUT_FILENO) != 0;
  terminalKeys_ = terminalText_ && isatty(STDIN_FILENO) != 0;
}

SdlHost::~SdlHost() = default;

std::int64_t SdlHost::NowNs() const { return Now(); }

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
          for (const common::HostInput& input : translated_) Input().Push(input);
          // A captured mouse is let go while the user works elsewhere.
          if (!presenter_.Fullscreen()) presenter_.ReleaseMouse();
          break;
        default:
          break;
      }
      return;
    case SDL_MOUSEMOTION:
      if (presenter_.RelativeMouse()) {
        if (presenter_.MouseCaptured()) Input().Push(common::HostInput::MoveBy(event.motion.xrel, event.motion.yrel));
      } else {
        const PicturePoint point = presenter_.PicturePointAt(event.motion.x, event.motion.y);
        Input().Push(common::HostInput::MoveTo(point.x, point.y));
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
        Input().Push(common::HostInput::MoveTo(point.x, point.y));
      }
      Input().Push(common::HostInput::Button(button, down));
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
  for (const common::HostInput& input : translated_) Input().Push(input);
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
  Input().Push(common::HostInput::Key(kEsc));
}

void SdlHost::Gather(pc::Machine& machine) {
  if (UsesTerminalKeys(machine)) {
    std::vector<std::uint16_t> words;
    terminal_.Read(0, words);
    for (std::uint16_t word : words) Input().Push(common::HostInput::Key(word));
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

void SdlHost::SleepUntil(const pc::Machine& machine, std::int64_t deadlineNs) {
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
    for (std::uint16_t word : words) Input().Push(common::HostInput::Key(word));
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

void SdlHost::WaitBegins(pc::Machine& machine) {
  (void)machine;
  common::StopIfSignalled();
  graphicsLines_.clear();
}

void SdlHost::PacedPut(pc::Machine& machine) {
  (void)machine;
  // The first desktop may be drawn before the shell first waits (the notice's
  // key came from the terminal): it is seen being built too.
  EnsureWindow();
}

void SdlHost::DuringPacedPut(pc::Machine& machine, std::int64_t nowNs) {
  (void)machine;
  // A laying that runs behind its pace (a loaded machine) never sleeps: the
  // audio device is still looked at on time, so that the silence lets it go.
  if (speaker_.DeviceOpen() && nowNs - lastAudioLookNs_ >= kAudioLookMs * kMillisecond) {
    speaker_.Play(nowNs);
    lastAudioLookNs_ = nowNs;
  }
}

void SdlHost::PacedFrame(pc::Machine& machine, std::int64_t nowNs) {
  PresentIfChanged(machine, nowNs);
  // A drawing that takes a while (a wallpaper pattern) still sounds what
  // the shell sounded, and lets the audio device go after the silence.
  speaker_.Play(nowNs);
  lastAudioLookNs_ = nowNs;
}

// --- Output -----------------------------------------------------------------

void SdlHost::Settle(pc::Machine& machine, pc::WaitKind kind, std::int64_t nowNs) {
  (void)kind;
  PresentIfChanged(machine, nowNs);
  speaker_.Play(nowNs);
  if (presenter_.FramesPresented() > 0 && !afterFirstFrameDone_) AfterFirstFrame();
}

void SdlHost::Show(const pc::Machine& machine, std::int64_t nowNs) { PresentIfChanged(machine, nowNs); }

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
  Input().RecordTicks(machine);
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
