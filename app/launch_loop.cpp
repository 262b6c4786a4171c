/*
 * Alternates between one run of the shell and the command it hands over, until a run leaves no
 * complete command to carry out.
 */
#include "app/launch_loop.h"

#include <iostream>

#include "app/handoff.h"
#include "app/run_headless.h"
#include "app/run_window.h"

namespace kestran::app {

int RunLoop(const HostOptions& options) {
  for (std::size_t start = 0;; ++start) {
    const StartNotice notice = start == 0 ? StartNotice::Show : StartNotice::Skip;
    StartOutcome outcome;
    if (options.headless) {
      // The start number also picks the tape: the second start plays tapePaths[1]. Running out of
      // tapes is a normal end.
      if (start >= options.tapePaths.size()) return 0;
      outcome = StartHeadless(options, options.tapePaths[start], notice);
    } else {
      outcome = StartWindow(options, notice);
    }
    if (outcome.stopped || outcome.exitCode != 0 || !outcome.commandComplete) return outcome.exitCode;
    const int status = RunCommandAndWait(outcome.command);
    if (status != 0) {
      std::cerr << "kestran: " << HostCommand(outcome.command) << ": exit status " << status << "\n";
    }
  }
}

}  // namespace kestran::app
