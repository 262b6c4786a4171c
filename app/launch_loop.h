#pragma once
// --loop: the launcher comes back when the program it ran ends.
#include "app/options.h"

namespace kestran::app {

// Starts the shell; when an icon hands over a command, runs it with
// /bin/sh -c in this terminal, waits for it (its exit status is told when it
// is not 0) and starts the shell again with the same command line and
// options, the notice shown the first time only. EXIT, a closed window, a
// start that fails or a tape that runs out ends the loop with that start's
// exit code. Headless, each start plays the next --tape; the loop ends when
// there is none left for a new start. The command runs as a job of its own
// (app/command_job); an ending signal that comes meanwhile is passed on to
// it and ends the loop with 128 + its number once the command has ended.
int RunLoop(const HostOptions& options);

}  // namespace kestran::app
