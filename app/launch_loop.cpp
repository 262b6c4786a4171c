#include "app/launch_loop.h"

#include <iostream>

#include "app/command_job.h"
#include "app/handoff.h"
#include "app/run_headless.h"
#include "app/run_window.h"
#include "hosts/common/ending_signals.h"

namespace kestran::app {

int RunLoop(const HostOptions& options) {
  for (std::size_t start = 0;; ++start) {
    const StartNotice notice = start == 0 ? StartNotice::Show : StartNotice::Skip;
    StartOutcome outcome;
    if (options.headless) {
      if (start >= options.tapePaths.size()) return 0;
      outcome = StartHeadless(options, options.tapePaths[start], notice);
    } else {
      outcome = StartWindow(options, notice, start);
    }
    if (outcome.stopped || outcome.exitCode != 0 || !outcome.commandComplete) return outcome.exitCode;
    const CommandEnd end = RunCommandAndWait(outcome.command);
    // A signal that came while the command ran ends the loop as it would a
    // start; the command's status then is only the signal passed on to it.
    if (end.endingSignal != 0) return common::ExitStatusForSignal(end.endingSignal);
    if (end.status != 0) {
      std::cerr << "kestran: " << HostCommand(outcome.command) << ": exit status " << end.status << "\n";
    }
  }
}

}  // namespace kestran::app
