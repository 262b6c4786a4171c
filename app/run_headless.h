#pragma once
// The headless front end: plays the tape, writes shots, prints text output.
#include <string>

#include "app/options.h"
#include "app/run_settings.h"
#include "core/program.h"

namespace kestran::app {

// One headless start with this tape; the notice is shown or skipped.
// `back`: --loop's way back (enabled, startAt); none for a single run.
common::RunResult StartHeadless(const HostOptions& options, const std::string& tapePath, StartNotice notice,
                                const ComeBackState& back = {});

// A headless run and the hand-off of a launched command.
int RunHeadless(const HostOptions& options);

}  // namespace kestran::app
