/*
 * Picks the video driver from three environment variables and, for kmsdrm, from what the device
 * nodes allow. PrepareVideoDriver gathers the environment, passes it to ChooseVideoDriver and
 * hands the outcome to SDL as a hint, so it has to run before SDL's video starts. The choice
 * itself reads only the structure it is given, so it can be tried with made-up environments and
 * directories.
 */
#include "hosts/sdl/video_driver.h"

#include <SDL.h>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kestran::sdl {

namespace {

// A variable set to an empty string counts as not set.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// Tries to open the nodes in sorted order until one opens, and goes on counting the rest. A
// missing directory or no match leaves found at 0.
DeviceLook LookAtDevices(const std::filesystem::path& directory, const char* prefix, int openFlags) {
  DeviceLook look;
  const std::string pattern = (directory / prefix).string() + "*";
  glob_t found{};
  if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {  // sorted
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      const char* path = found.gl_pathv[i];
      ++look.found;
      if (look.usable) continue;  // one is enough
      // The open is only a trial: it must not wait on a device, make it the controlling terminal
      // or pass the descriptor to a program started meanwhile.
      const int descriptor = ::open(path, openFlags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (descriptor >= 0) {
        ::close(descriptor);
        look.usable = true;
      } else if (look.firstPath.empty()) {
        look.firstPath = path;
        // The reason is taken before another system call can change errno.
        look.firstRefusal = std::strerror(errno);
      }
    }
    // Reached with an empty path only when the first node opened, so firstRefusal is empty then
    // too.
    if (look.firstPath.empty() && found.gl_pathc > 0) look.firstPath = found.gl_pathv[0];
  }
  ::globfree(&found);
  return look;
}

// Without a usable screen the run can't start, so that fills noDisplay. Missing input only fills
// warning, and is looked at only once the screen is known to open.
DriverChoice ChooseBareConsole(const DisplayEnvironment& environment) {
  DriverChoice choice;
  const DeviceLook& drm = environment.drm;
  if (drm.found == 0) {
    choice.noDisplay =
        "SDL_VIDEODRIVER=kmsdrm, but there is no DRM device (/dev/dri/card*): the kernel's graphics driver "
        "has shown no screen; run it with --headless --tape FILE where there is none";
  } else if (!drm.usable) {
    choice.noDisplay = "SDL_VIDEODRIVER=kmsdrm, but " + drm.firstPath + " cannot be opened for reading and writing (" +
                       drm.firstRefusal + "): add the user to the group video";
  } else if (!environment.input.usable) {
    // With no node found there is no path or reason to quote, hence the two texts.
    choice.warning = environment.input.found == 0
                         ? "no input device (/dev/input/event*): the keyboard, the mouse and a gamepad will not be seen"
                         : environment.input.firstPath + " cannot be read (" + environment.input.firstRefusal +
                               "): the keyboard, the mouse and a gamepad will not be seen; add the user to the "
                               "group input";
  }
  return choice;
}

}  // namespace

DeviceLook LookAtDrmDevices(const std::filesystem::path& directory) { return LookAtDevices(directory, "card", O_RDWR); }

DeviceLook LookAtInputDevices(const std::filesystem::path& directory) {
  return LookAtDevices(directory, "event", O_RDONLY);
}

DriverChoice ChooseVideoDriver(const DisplayEnvironment& environment) {
  if (Set(environment.videoDriver)) {
    // Another driver named by the user is taken as it is, with no look at devices or displays.
    return std::string_view(environment.videoDriver) == "kmsdrm" ? ChooseBareConsole(environment) : DriverChoice{};
  }
  const bool wayland = Set(environment.waylandDisplay);
  const bool x11 = Set(environment.x11Display);
  // SDL's own order where both are there.
  if (wayland && x11) return {"x11,wayland", {}, {}};
  if (wayland) return {"wayland", {}, {}};
  if (x11) return {"x11", {}, {}};
  return {{},
          "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it in a desktop session's terminal, "
          "on a bare console with SDL_VIDEODRIVER=kmsdrm, or with --headless --tape FILE",
          {}};
}

// The pointers belong to the process environment, so the result should be used before anything
// changes those variables.
DisplayEnvironment CurrentDisplayEnvironment() {
  DisplayEnvironment environment{std::getenv("SDL_VIDEODRIVER"), std::getenv("WAYLAND_DISPLAY"),
                                 std::getenv("DISPLAY"), {}, {}};
  if (Set(environment.videoDriver) && std::string_view(environment.videoDriver) == "kmsdrm") {
    environment.drm = LookAtDrmDevices();
    environment.input = LookAtInputDevices();
  }
  return environment;
}

DriverChoice PrepareVideoDriver() {
  DriverChoice choice = ChooseVideoDriver(CurrentDisplayEnvironment());
  // An empty list leaves the hint alone: either the user's variable decides or there is no
  // display, which the caller must check in noDisplay.
  if (!choice.drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers.c_str());
  return choice;
}

}  // namespace kestran::sdl
