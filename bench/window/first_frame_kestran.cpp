// kestran_first_frame: the window host as kestran starts it, ended at its
// first frame, for counting the start's instructions under callgrind:
//
//   kestran_first_frame [kestran's options] MENU
#include <iostream>

#include "app/options.h"
#include "app/run_headless.h"
#include "hosts/sdl/window_host.h"

int main(int argc, char** argv) {
  using namespace kestran;
  const app::ParseOutcome parsed = app::ParseHostOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const app::HostOptions& options = *parsed.options;
  sdl::WindowOptions window;
  window.machine = app::MachineSettings(options);
  std::string reason;
  if (!app::CheckDrives(options, reason) || !app::BuildCommandTail(options, window.commandTail, reason)) {
    std::cerr << "kestran_first_frame: " << reason << "\n";
    return 2;
  }
  window.scale = options.scale;
  window.endAfterFirstFrame = true;
  const sdl::WindowResult result = sdl::RunWindowHost(window);
  if (!result.error.empty()) std::cerr << "kestran_first_frame: " << result.error << "\n";
  return result.exitCode;
}
