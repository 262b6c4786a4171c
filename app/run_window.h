#pragma once
// The window front end: runs the shell in the SDL2 window host.
#include <cstddef>
#include <string>

#include "app/options.h"
#include "app/run_headless.h"

namespace kestran::app {

// One start of the shell in the window; the notice is shown or skipped.
// `back`: --loop's way back (enabled, startAt); none for a single run.
// `start` counts the starts of --loop from 0: from the second on, --record
// TAPE records into TAPE.2, TAPE.3 ..., so that every start is kept.
StartOutcome StartWindow(const HostOptions& options, StartNotice notice, const ComeBackState& back = {},
                         std::size_t start = 0);

// The tape that --record names for the start (counted from 0).
std::string RecordingForStart(const std::string& recordPath, std::size_t start);

// A run in the window and the hand-off of a launched command.
int RunWindow(const HostOptions& options);

}  // namespace kestran::app
