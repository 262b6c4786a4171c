#pragma once
// --loop runs a launched command as a job of its own, as a shell runs one:
// in its own process group, which gets the terminal while it runs, so that
// Ctrl+C, Ctrl+\ and Ctrl+Z at the terminal reach the command and not the
// launcher; and an ending signal sent to kestran is passed on to that group.
#include <string>

#include "app/launch_plan.h"

namespace kestran::app {

struct CommandEnd {
  // The command's exit status (128 + the signal's number when a signal
  // ended it; 127 when /bin/sh could not be started).
  int status = 127;
  // The ending signal (SIGINT, SIGTERM, SIGHUP) kestran got while it waited,
  // or 0. The command's group got it too, and the wait lasted until the
  // command ended.
  int endingSignal = 0;
};

// Runs the program (app/launch_plan: /bin/sh -c COMMAND or a terminal
// window), in its directory, in this terminal and environment and
// waits for it. Where kestran holds the terminal, the command's group gets
// it and gives it back at its end; a command stopped (Ctrl+Z) stops kestran
// too, and both go on when kestran is continued (fg).
CommandEnd RunCommandAndWait(const LaunchProgram& command);

}  // namespace kestran::app
