#pragma once
// A machine in the 640x480 graphics mode with a shell state, and the pixel
// helpers of the screen-layer tests: a background where neighbouring pixels
// differ, and a whole-screen comparison that names the first wrong pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine.h"
#include "platform/screen.h"
#include "state/shell_state.h"
#include "support/pixel_report.h"
#include "support/recording_host.h"

namespace kestran::testing {

// A background in which every pixel differs from its left, right, upper and
// lower neighbour, so a write that strays by one pixel shows.
inline int Pattern(int x, int y) { return (x * 5 + y * 3 + x / 8 + 1) & 15; }

struct ScreenRig {
  explicit ScreenRig(const pc::MachineOptions& options = {}) : machine(options), host(machine) {
    state.machine = &machine;
  }

  void Graphics() { SetScreenMode(state, ScreenMode::Graphics); }

  // Writes Pattern into the planes directly, behind the graphics controller's back.
  void PaintPattern() { Paint(Pattern); }
  void Paint(const std::function<int(int, int)>& colour) { PaintPlanes(machine, colour); }

  int Pixel(int x, int y) const { return PixelAt(machine, x, y); }

  // Every pixel of the screen against `expected`; reports up to five misses.
  ::testing::AssertionResult ScreenIs(const std::function<int(int, int)>& expected) const {
    return NoPixelDiffers(ComparePixels(
        640, 480, [this](int x, int y) { return Pixel(x, y); }, expected));
  }

  // The graphics controller and map mask as the video BIOS leaves them.
  ::testing::AssertionResult RegistersAtDefaults() const {
    const pc::Vga& vga = machine.VgaAdapter();
    if (vga.GraphicsRegister(5) == 0 && vga.GraphicsRegister(8) == 0xFF && vga.GraphicsRegister(3) == 0 &&
        vga.GraphicsRegister(1) == 0 && vga.MapMask() == 0x0F) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "mode " << int{vga.GraphicsRegister(5)} << ", bit mask "
                                         << int{vga.GraphicsRegister(8)} << ", rotate "
                                         << int{vga.GraphicsRegister(3)} << ", set/reset enable "
                                         << int{vga.GraphicsRegister(1)} << ", map mask " << int{vga.MapMask()};
  }

  pc::Machine machine;
  RecordingHost host;
  ShellState state;
};

}  // namespace kestran::testing
