#include "hosts/sdl/video_driver.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestran::sdl {

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

DeviceLook LookAtDevices(const std::filesystem::path& directory, std::string_view prefix, int openFlags) {
  DeviceLook look;
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with(prefix)) paths.push_back(entry->path());
  }
  std::sort(paths.begin(), paths.end());
  for (const std::filesystem::path& path : paths) {
    ++look.found;
    if (look.usable) continue;  // one is enough
    const int descriptor = ::open(path.c_str(), openFlags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor >= 0) {
      ::close(descriptor);
      look.usable = true;
    } else if (look.firstPath.empty()) {
      look.firstPath = path.string();
      look.firstRefusal = std::strerror(errno);
    }
  }
  if (look.firstPath.empty() && !paths.empty()) look.firstPath = paths.front().string();
  return look;
}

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
  if (!choice.drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers.c_str());
  return choice;
}

}  // namespace kestran::sdl
