#pragma once
// SDL2 opened when the window host starts (see hosts/headless/library_on_demand.h).
#include <string>

namespace kestran::sdl {

// Opens SDL2 once; empty when it is open, else why it cannot be.
const std::string& OpenSdlLibrary();

}  // namespace kestran::sdl
