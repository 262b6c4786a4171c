#pragma once
// What a run in the window is asked to do, and what it came to.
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
  bool showNotice = true;  // false when --loop starts the shell again
  // An access password guards leaving: closing the window goes through EXIT.
  bool closeAsksPassword = false;
  // Standard output is for the launched command alone (--handoff print).
  bool standardOutputForCommand = false;
};

struct WindowResult {
  int exitCode = 0;
  std::string command;  // what the shell handed over, up to the carriage return
  bool commandComplete = false;
  bool windowClosed = false;  // the user closed the window: nothing is handed over
  int signalNumber = 0;       // SIGINT, SIGTERM or SIGHUP ended the run: nothing is handed over
  std::string error;    // set when the host itself could not run (exit code 2)
};

}  // namespace kestran::sdl
