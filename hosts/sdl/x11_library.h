#pragma once
// Xlib opened when the x11 present first attaches (see x11_library.cpp).
#include <string>

namespace kestran::sdl {

// Opens libX11 once; empty when it is open, else why it cannot be.
const std::string& OpenX11Library();

}  // namespace kestran::sdl
