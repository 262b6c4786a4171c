#pragma once
// The window host: shows the virtual PC in an SDL2 window (or full screen, or
// on a bare console through SDL's KMS/DRM driver) and feeds it the keyboard,
// the mouse, sound and real time.
#include <functional>
#include <optional>
#include <iosfwd>
#include <string>

#include "pc/machine.h"
#include "state/shell_state.h"

namespace kestran::sdl {

struct WindowOptions {
  pc::MachineOptions machine{};
  std::string commandTail;
  bool fullscreen = false;
  int scale = 0;  // 0: the picture's fit to the screen's work area (hosts/common/picture_fit.h)
  bool captureMouse = false;
  bool fast = false;
  std::optional<std::string> recordPath;
  std::optional<std::string> soundLogPath;
  bool showNotice = true;  // false when --loop starts the shell again
  // An access password guards leaving: closing the window goes through EXIT.
  bool closeAsksPassword = false;
  // Standard output is for the launched command alone (--handoff print).
  bool standardOutputForCommand = false;
  // The run ends at its first frame: for the start-up benchmark's own
  // program (bench/window/first_frame_kestran.cpp), never the product's.
  bool endAfterFirstFrame = false;
  // Where a warning goes (a --scale too large for the screen); none: unsaid.
  std::ostream* warnings = nullptr;
  // --loop's way back: where the shell opens, and a sub-menu's fault waiting
  // for a key (ShellState::comeBack's enabled and startAt).
  ComeBackState comeBack{};
};

struct WindowResult {
  int exitCode = 0;
  std::string command;  // what the shell handed over, up to the carriage return
  bool commandComplete = false;
  bool windowClosed = false;  // the user closed the window: nothing is handed over
  int signalNumber = 0;       // SIGINT, SIGTERM or SIGHUP ended the run: nothing is handed over
  std::string error;    // set when the host itself could not run (exit code 2)
  bool windowFailed = false;  // of those, the window could not be opened
  // What the shell left for the hand-off and the way back (ShellState's launch and comeBack).
  LaunchState launch;
  ComeBackState comeBack;
};

WindowResult RunWindowHost(const WindowOptions& options);

// Runs any piece of shell code in the window the same way (for tests).
WindowResult RunWindowProgram(const WindowOptions& options, const std::function<void(ShellState&)>& program);

// The clock text for --clock that starts a headless run at the tick count
// nearest to ticksSinceMidnight, and that tick count.
struct ClockStart {
  std::string text;  // 'YYYY-MM-DD HH:MM:SS'
  std::uint32_t ticks = 0;
};
ClockStart ClockStartFor(const pc::DosDate& date, std::uint32_t ticksSinceMidnight);

}  // namespace kestran::sdl
