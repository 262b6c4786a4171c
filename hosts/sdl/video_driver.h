#pragma once
// Which of SDL's video drivers the window host may use. SDL would fall back
// to its offscreen driver where there is no display, and Kestran would then
// run an invisible desktop; it also probes Wayland where there is none, and
// the Wayland library complains on the terminal. So the driver is chosen
// here: the one the user names in SDL_VIDEODRIVER (offscreen and dummy only
// then), else Wayland or X11 as the environment offers them. Where the user
// names kmsdrm (a bare Linux console), the DRM and input devices are looked
// at first, so that a board without them hears why in one line before the
// notice, not SDL's "kmsdrm not available" after it.
#include <filesystem>
#include <string>

namespace kestran::sdl {

// What a look at a directory of device nodes found: how many of them there
// are, whether one at least opens as the driver opens it, and why the first
// did not where none did.
struct DeviceLook {
  int found = 0;
  bool usable = false;
  std::string firstPath;
  std::string firstRefusal;  // the system's reason, as strerror gives it
};

// /dev/dri/card*, opened for reading and writing, as SDL's kmsdrm driver does.
DeviceLook LookAtDrmDevices(const std::filesystem::path& directory = "/dev/dri");
// /dev/input/event*, opened for reading: the keyboard, the mouse and the gamepads.
DeviceLook LookAtInputDevices(const std::filesystem::path& directory = "/dev/input");

struct DisplayEnvironment {
  const char* videoDriver = nullptr;     // SDL_VIDEODRIVER
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* x11Display = nullptr;      // DISPLAY
  DeviceLook drm;                        // looked at only where SDL_VIDEODRIVER is kmsdrm
  DeviceLook input;
};

struct DriverChoice {
  std::string drivers;    // for SDL's video driver hint; empty: the user's SDL_VIDEODRIVER decides
  std::string noDisplay;  // set when there is no display to use: the one-line reason and what to do
  std::string warning;    // set when the run can go on but the user will miss something
};

DriverChoice ChooseVideoDriver(const DisplayEnvironment& environment);
DisplayEnvironment CurrentDisplayEnvironment();

// Chooses for the current environment and sets SDL's hint.
DriverChoice PrepareVideoDriver();

}  // namespace kestran::sdl
