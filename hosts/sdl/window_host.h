#pragma once
// The window host: shows the virtual PC in an SDL2 window (or full screen, or
// on a bare console through SDL's KMS/DRM driver) and feeds it the keyboard,
// the mouse, sound and real time.
#include <optional>
#include <string>

#include "pc/machine.h"

namespace kestran::sdl {

struct WindowOptions {
  pc::MachineOptions machine{};
  std::string commandTail;
  bool fullscreen = false;
  int scale = 0;  // 0: the largest whole number that fits the screen
  bool captureMouse = false;
  bool fast = false;
  std::optional<std::string> recordPath;
  std::optional<std::string> soundLogPath;
};

struct WindowResult {
  int exitCode = 0;
  std::string command;  // what the shell handed over, up to the carriage return
  bool commandComplete = false;
  std::string error;    // set when the host itself could not run (exit code 2)
};

WindowResult RunWindowHost(const WindowOptions& options);

}  // namespace kestran::sdl
