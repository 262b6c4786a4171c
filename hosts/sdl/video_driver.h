#pragma once
// Which of SDL's video drivers the window host may use. SDL would fall back
// to its offscreen driver where there is no display, and Kestran would then
// run an invisible desktop; it also probes Wayland where there is none, and
// the Wayland library complains on the terminal. So the driver is chosen
// here: the one the user names in SDL_VIDEODRIVER (offscreen and dummy only
// then), else Wayland or X11 as the environment offers them.
#include <string>

namespace kestran::sdl {

struct DisplayEnvironment {
  const char* videoDriver = nullptr;     // SDL_VIDEODRIVER
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* x11Display = nullptr;      // DISPLAY
};

struct DriverChoice {
  std::string drivers;    // for SDL's video driver hint; empty: the user's SDL_VIDEODRIVER decides
  std::string noDisplay;  // set when there is no display to use: the one-line reason and what to do
};

DriverChoice ChooseVideoDriver(const DisplayEnvironment& environment);
DisplayEnvironment CurrentDisplayEnvironment();

// Chooses for the current environment and sets SDL's hint; returns the
// no-display reason, or an empty string when a window can be tried.
std::string PrepareVideoDriver();

}  // namespace kestran::sdl
