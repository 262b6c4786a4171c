#include "app/run_window.h"

#include <iostream>

#include "app/handoff.h"
#include "app/run_headless.h"

#ifdef KESTRAN_HAVE_SDL
#include "hosts/headless/ending_signals.h"
#include "hosts/sdl/window_host.h"
#endif

namespace kestran::app {

int RunWindow(const HostOptions& options) {
#ifdef KESTRAN_HAVE_SDL
  sdl::WindowOptions window;
  window.machine = MachineSettings(options);
  std::string reason;
  if (!CheckDrives(options, reason) || !BuildCommandTail(options, window.commandTail, reason)) {
    std::cerr << "kestran: " << reason << "\n";
    return 2;
  }
  window.fullscreen = options.fullscreen;
  window.scale = options.scale;
  window.captureMouse = options.captureMouse;
  window.fast = options.fast;
  window.recordPath = options.recordPath;
  window.soundLogPath = options.soundLogPath;
  headless::CatchEndingSignals();
  const sdl::WindowResult result = sdl::RunWindowHost(window);
  if (!result.error.empty()) {
    std::cerr << "kestran: " << result.error << "\n";
    return result.exitCode;
  }
  if (result.exitCode == 0 && result.commandComplete) {
    return HandOff(result.command, options.handoff, options.handoffFile, HandoffHost::Window);
  }
  return result.exitCode;
#else
  (void)options;
  std::cerr << "kestran: this build has no window host; run with --headless --tape FILE\n";
  return 2;
#endif
}

}  // namespace kestran::app
