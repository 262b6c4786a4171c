#include "app/run_window.h"

#include <iostream>

#include "app/handoff.h"
#include "app/run_settings.h"

#ifdef KESTRAN_HAVE_SDL
#include "hosts/common/ending_signals.h"
#include "hosts/sdl/display_connection.h"
#include "hosts/sdl/window_host.h"
#endif

namespace kestran::app {

std::string RecordingForStart(const std::string& recordPath, std::size_t start) {
  return start == 0 ? recordPath : recordPath + "." + std::to_string(start + 1);
}

common::RunResult StartWindow(const HostOptions& options, StartNotice notice, const ComeBackState& back,
                              std::size_t start) {
#ifdef KESTRAN_HAVE_SDL
  sdl::WindowOptions window;
  window.machine = MachineSettings(options);
  std::string reason;
  if (!CheckDrives(options, reason) || !BuildCommandTail(options, window.commandTail, reason)) {
    std::cerr << "kestran: " << reason << "\n";
    common::RunResult failed;
    failed.exitCode = 2;
    failed.error = reason;
    return failed;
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
  common::RunResult result = sdl::RunWindowHost(window);
  if (result.windowFailed && notice == StartNotice::Skip) {
    // A later start of --loop: the window opened before, so the display
    // went away while the command ran.
    std::cerr << "kestran: the display went away while the command ran: " << result.error << "\n";
    result.exitCode = sdl::kDisplayLostExitCode;
    return result;
  }
  if (!result.error.empty()) std::cerr << "kestran: " << result.error << "\n";
  return result;
#else
  (void)notice;
  (void)start;
  (void)options;
  (void)back;
  std::cerr << "kestran: this build has no window host; run with --headless --tape FILE\n";
  common::RunResult failed;
  failed.exitCode = 2;
  failed.error = "no window host";
  return failed;
#endif
}

int RunWindow(const HostOptions& options) {
  const common::RunResult result = StartWindow(options, StartNotice::Show);
  if (result.Launched()) {
    return HandOff(LaunchOf(result.command, result.launch), options.handoff, options.handoffFile, HandoffHost::Window);
  }
  return result.exitCode;
}

}  // namespace kestran::app
