// kestran: picks the host, runs the shell on the virtual PC and hands a
// launched command to the host's command interpreter.
#include "app/launch_loop.h"
#include "app/options.h"
#include "app/run_headless.h"
#include "app/run_window.h"

int main(int argc, char** argv) {
  using namespace kestran;
  app::ParseOutcome parsed = app::ParseHostOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const app::HostOptions& options = *parsed.options;
  if (options.loop) return app::RunLoop(options);
  if (options.headless) return app::RunHeadless(options);
  return app::RunWindow(options);
}
