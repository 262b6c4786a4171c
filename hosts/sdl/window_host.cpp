#include "hosts/sdl/window_host.h"

namespace kestran::sdl {

WindowResult RunWindowHost(const WindowOptions& options) {
  (void)options;
  WindowResult result;
  result.exitCode = 2;
  result.error = "the window host is not built yet; run with --headless --tape FILE";
  return result;
}

}  // namespace kestran::sdl
