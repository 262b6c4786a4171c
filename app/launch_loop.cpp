#include "app/launch_loop.h"

#include <iostream>

#include "app/command_job.h"
#include "app/handoff.h"
#include "app/launch_plan.h"
#include "app/run_headless.h"
#include "app/run_window.h"
#include "hosts/common/ending_signals.h"

namespace kestran::app {

int RunLoop(const HostOptions& options) {
  // Each later start opens where the user was: the launched icon's menu,
  // page and slot, or the menu a sub-menu that could not be opened was
  // chosen from.
  ComeBackState back;
  back.enabled = true;
  for (std::size_t start = 0;; ++start) {
    const StartNotice notice = start == 0 ? StartNotice::Show : StartNotice::Skip;
    StartOutcome outcome;
    if (options.headless) {
      if (start >= options.tapePaths.size()) return 0;
      outcome = StartHeadless(options, options.tapePaths[start], notice, back);
    } else {
      outcome = StartWindow(options, notice, back, start);
    }
    if (outcome.stopped) return outcome.exitCode;
    back.startAt = outcome.comeBack.returnTo;
    back.startProblem.clear();
    // A sub-menu's fault was shown until a key: the loop goes on.
    if (outcome.comeBack.endedOnMenuFault) continue;
    if (outcome.exitCode != 0 || !outcome.commandComplete) return outcome.exitCode;
    const HostLaunch launch = LaunchOf(outcome.command, outcome.launch);
    LaunchProgram program;
    std::string problem;
    if (!PlanLaunch(launch, InTerminal(), program, problem)) {
      std::cerr << "kestran: " << problem << "; nothing was run\n";
      back.startProblem = ShownOnTheDesktop(problem);
      continue;
    }
    const CommandEnd end = RunCommandAndWait(program);
    // A signal that came while the command ran ends the loop as it would a
    // start; the command's status then is only the signal passed on to it.
    if (end.endingSignal != 0) return common::ExitStatusForSignal(end.endingSignal);
    if (end.status != 0) {
      std::cerr << "kestran: " << launch.command << ": exit status " << end.status << "\n";
    }
  }
}

}  // namespace kestran::app
