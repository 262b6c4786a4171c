/*
 * Turns the environment into either a value for SDL's driver hint or a reason to give up.
 * PrepareVideoDriver reads the variables, lets ChooseVideoDriver decide without touching SDL, and
 * sets the hint, so it has to run before SDL's video subsystem starts.
 */
#include "hosts/sdl/video_driver.h"

#include <SDL.h>

#include <cstdlib>

namespace kestran::sdl {

namespace {
// A variable that is set but empty counts as unset: "DISPLAY=" does not select x11.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }
}  // namespace

DriverChoice ChooseVideoDriver(const DisplayEnvironment& environment) {
  if (Set(environment.videoDriver)) return {};
  const bool wayland = Set(environment.waylandDisplay);
  const bool x11 = Set(environment.x11Display);
  // SDL's own order where both are there.
  if (wayland && x11) return {"x11,wayland", {}};
  if (wayland) return {"wayland", {}};
  if (x11) return {"x11", {}};
  return {{},
          "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it in a desktop session's terminal, "
          "on a bare console with SDL_VIDEODRIVER=kmsdrm, or with --headless --tape FILE"};
}

DisplayEnvironment CurrentDisplayEnvironment() {
  return {std::getenv("SDL_VIDEODRIVER"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")};
}

std::string PrepareVideoDriver() {
  const DriverChoice choice = ChooseVideoDriver(CurrentDisplayEnvironment());
  if (!choice.drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers.c_str());
  return choice.noDisplay;
}

}  // namespace kestran::sdl
