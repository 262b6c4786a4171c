// kestran: picks the host, runs the shell on the virtual PC and hands a
// launched command to the host's command interpreter.
#include <iostream>
#include <optional>
#include <string>

#include "app/handoff.h"
#include "app/launch_loop.h"
#include "app/options.h"
#include "app/password_sources.h"
#include "app/run_headless.h"
#include "app/run_window.h"
#include "hosts/common/ending_signals.h"
#include "hosts/common/output_file.h"

int main(int argc, char** argv) {
  using namespace kestran;
  // Before anything else, so that no launched command inherits it.
  std::optional<std::string> environmentPassword = app::TakeEnvironmentPassword();
  // Before any call that may block (a FIFO as the password file or the
  // tape), so that an ending signal ends the run with 128+N there too.
  common::CatchEndingSignals();
  app::ParseOutcome parsed = app::ParseHostOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  app::HostOptions& options = *parsed.options;
  options.passwordFromEnvironment = std::move(environmentPassword);
  std::string reason;
  // Once for the whole run: with --loop a launched command may remove the file.
  if (!app::ReadPasswordFileOnce(options, reason)) {
    if (const int signalNumber = common::EndingSignal(); signalNumber != 0) {
      return common::ExitStatusForSignal(signalNumber);
    }
    std::cerr << "kestran: " << reason << "\n";
    return 2;
  }
  if (options.loop) return app::RunLoop(options);
  // Only a run that launches a command leaves a command file.
  if (options.handoff == app::HandoffMode::File && !app::RemoveOldCommandFile(options.handoffFile, reason)) {
    std::cerr << "kestran: " << reason << "\n";
    return common::kOutputFailedExitCode;
  }
  if (options.headless) return app::RunHeadless(options);
  return app::RunWindow(options);
}
