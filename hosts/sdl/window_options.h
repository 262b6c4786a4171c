#pragma once
// What a run in the window is asked to do.
#include <iosfwd>
#include <optional>
#include <string>

#include "pc/machine.h"
#include "state/launch_state.h"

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
  // Where a warning goes (a --scale too large for the screen); none: unsaid.
  std::ostream* warnings = nullptr;
  // --loop's way back: where the shell opens, and a sub-menu's fault waiting
  // for a key (ShellState::comeBack's enabled and startAt).
  ComeBackState comeBack{};
};

}  // namespace kestran::sdl
