#pragma once
// The window front end: runs the shell in the SDL2 window host.
#include "app/options.h"

namespace kestran::app {

int RunWindow(const HostOptions& options);

}  // namespace kestran::app
