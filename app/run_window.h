#pragma once
// The window front end: runs the shell in the SDL2 window host.
#include "app/options.h"
#include "app/run_headless.h"

namespace kestran::app {

// One start of the shell in the window; the notice is shown or skipped.
// `back`: --loop's way back (enabled, startAt); none for a single run.
StartOutcome StartWindow(const HostOptions& options, StartNotice notice, const ComeBackState& back = {});

// A run in the window and the hand-off of a launched command.
int RunWindow(const HostOptions& options);

}  // namespace kestran::app
