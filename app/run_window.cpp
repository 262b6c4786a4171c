/*
 * Runs one start of the shell in the SDL window and sorts what came of it into a StartOutcome,
 * from which RunWindow decides on the hand-off. The options are checked and the command tail is
 * built before the window opens, so a refused option shows no window. Built without SDL,
 * StartWindow only reports that and stops with exit code 2.
 */
#include "app/run_window.h"

#include <iostream>

#include "app/handoff.h"
#include "app/run_headless.h"

#ifdef KESTRAN_HAVE_SDL
#include "hosts/common/ending_signals.h"
#include "hosts/sdl/display_connection.h"
#include "hosts/sdl/window_host.h"
#endif

namespace kestran::app {

std::string RecordingForStart(const std::string& recordPath, std::size_t start) {
  // The suffix counts from 1 while start counts from 0, so start 2 of TAPE gives TAPE.3.
  return start == 0 ? recordPath : recordPath + "." + std::to_string(start + 1);
}

StartOutcome StartWindow(const HostOptions& options, StartNotice notice, const ComeBackState& back, std::size_t start) {
  StartOutcome outcome;
#ifdef KESTRAN_HAVE_SDL
  sdl::WindowOptions window;
  window.machine = MachineSettings(options);
  std::string reason;
  // The tail is built only when the drives have passed, so the one reason printed belongs to the
  // first failure.
  if (!CheckDrives(options, reason) || !BuildCommandTail(options, window.commandTail, reason)) {
    std::cerr << "kestran: " << reason << "\n";
    outcome.exitCode = 2;
    outcome.stopped = true;
    return outcome;
  }
  window.fullscreen = options.fullscreen;
  window.scale = options.scale;
  window.warnings = &std::cerr;
  window.captureMouse = options.captureMouse;
  window.fast = options.fast;
  if (options.recordPath) window.recordPath = RecordingForStart(*options.recordPath, start);
  window.soundLogPath = options.soundLogPath;
  window.showNotice = notice == StartNotice::Show;
  window.comeBack = back;
  // The command tail's "/" starts the access password.
  window.closeAsksPassword = window.commandTail.find('/') != std::string::npos;
  window.standardOutputForCommand = options.handoff == HandoffMode::Print;
  // The window (and full screen) goes with the run: while a launched
  // command runs under --loop, none is shown.
  common::CatchEndingSignals();
  const sdl::WindowResult result = sdl::RunWindowHost(window);
  outcome.exitCode = result.exitCode;
  // Has to come before the general error check, which would keep the host's exit code. On a first
  // start a failed window falls through to that check.
  if (result.windowFailed && notice == StartNotice::Skip) {
    // A later start of --loop: the window opened before, so the display
    // went away while the command ran.
    std::cerr << "kestran: the display went away while the command ran: " << result.error << "\n";
    outcome.exitCode = sdl::kDisplayLostExitCode;
    outcome.stopped = true;
    return outcome;
  }
  if (!result.error.empty()) {
    std::cerr << "kestran: " << result.error << "\n";
    outcome.stopped = true;
    return outcome;
  }
  // A window the user closed counts as stopped, so nothing is launched even with exit code 0.
  outcome.stopped = result.windowClosed;
  outcome.command = result.command;
  outcome.commandComplete = result.commandComplete;
  outcome.launch = result.launch;
  outcome.comeBack = result.comeBack;
#else
  (void)notice;
  (void)start;
  (void)options;
  (void)back;
  std::cerr << "kestran: this build has no window host; run with --headless --tape FILE\n";
  outcome.exitCode = 2;
  outcome.stopped = true;
#endif
  return outcome;
}

int RunWindow(const HostOptions& options) {
  const StartOutcome outcome = StartWindow(options, StartNotice::Show);
  // An incomplete command is not handed over; its run ends with the shell's exit code.
  if (!outcome.stopped && outcome.exitCode == 0 && outcome.commandComplete) {
    return HandOff(LaunchOf(outcome.command, outcome.launch), options.handoff, options.handoffFile,
                   HandoffHost::Window);
  }
  return outcome.exitCode;
}

}  // namespace kestran::app
