#pragma once
// The desktop tests' machine: a virtual PC in the graphics mode whose drive C:
// is a fresh temporary directory, with a shell state whose hot spots are the
// desktop's; and Canvas, the picture a test expects, painted from the
// rectangles, lines, ROM-font texts, character cells and images that the
// desktop's layout names, to compare with the screen pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_drawing.h"
#include "fixtures/menu_files.h"
#include "pc/machine.h"
#include "platform/screen.h"
#include "state/shell_state.h"
#include "support/pixel_report.h"
#include "support/recording_host.h"

namespace kestran::testing {

class Canvas {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  explicit Canvas(const pc::Machine& machine, int background = 0) : machine_(machine) {
    pixels_.fill(static_cast<std::uint8_t>(background));
  }
  // Starts from what the screen shows now.
  static Canvas OfScreen(const pc::Machine& machine) {
    Canvas canvas(machine);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) canvas.Set(x, y, PixelAt(machine, x, y));
    }
    return canvas;
  }

  int At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, int colour) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[Index(x, y)] = static_cast<std::uint8_t>(colour);
  }
  void Fill(int x1, int y1, int x2, int y2, int colour) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) Set(x, y, colour);
    }
  }
  void Box(int x1, int y1, int x2, int y2, int colour) {
    Fill(x1, y1, x2, y1, colour);
    Fill(x1, y2, x2, y2, colour);
    Fill(x1, y1, x1, y2, colour);
    Fill(x2, y1, x2, y2, colour);
  }
  // ROM-font text: font column m of the n-th character at x + 8n + 1 + m,
  // rows y..y+7, only the set bits.
  void RomText(std::string_view text, int x, int y, int colour) {
    for (std::size_t n = 0; n < text.size(); ++n) {
      const auto code = static_cast<unsigned char>(text[n]);
      if (code >= 128) continue;
      for (int j = 0; j < 8; ++j) {
        const std::uint8_t bits = RomFontRow(code, j);
        for (int m = 0; m < 8; ++m) {
          if ((bits >> (7 - m) & 1) != 0) Set(x + 8 * static_cast<int>(n) + 1 + m, y + j, colour);
        }
      }
    }
  }
  // Opaque 8x16 character cells from row, column (from 1), as PrintText draws them.
  void CellText(std::string_view text, int row, int column, int foreground, int background) {
    const FarAddress font = FontVector();
    for (std::size_t n = 0; n < text.size(); ++n) {
      const auto code = static_cast<unsigned char>(text[n]);
      const int left = 8 * (column - 1 + static_cast<int>(n));
      const int top = 16 * (row - 1);
      for (int i = 0; i < 16; ++i) {
        const std::uint8_t bits = machine_.Memory()[pc::Linear(font.segment, font.offset) + code * 16u +
                                                    static_cast<unsigned>(i)];
        for (int m = 0; m < 8; ++m) Set(left + m, top + i, (bits >> (7 - m) & 1) != 0 ? foreground : background);
      }
    }
  }
  // A stored image's 32x32 pixels at (x, y).
  void Tile(int x, int y, const TileImage& image) {
    for (int j = 0; j < 32; ++j) {
      for (int i = 0; i < 32; ++i) Set(x + i, y + j, TilePixel(image, i, j));
    }
  }
  std::function<int(int, int)> AsFunction() const {
    return [this](int x, int y) { return At(x, y); };
  }

  std::uint8_t RomFontRow(unsigned char code, int row) const {
    return machine_.Memory()[pc::Linear(pc::kRomFontSegment, pc::kRomFontOffset) + code * 8u +
                             static_cast<unsigned>(row)];
  }

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y * kWidth + x); }
  FarAddress FontVector() const {
    const std::uint8_t* vector = machine_.Memory() + 0x43 * 4;
    return {static_cast<std::uint16_t>(vector[2] | vector[3] << 8),
            static_cast<std::uint16_t>(vector[0] | vector[1] << 8)};
  }

  const pc::Machine& machine_;
  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
};

// Every pixel of the screen against the canvas; reports up to five misses.
inline ::testing::AssertionResult ScreenMatches(const pc::Machine& machine, const Canvas& expected) {
  return NoPixelDiffers(ComparePixels(
      Canvas::kWidth, Canvas::kHeight, [&](int x, int y) { return PixelAt(machine, x, y); },
      [&](int x, int y) { return expected.At(x, y); }));
}

struct DesktopRig {
  explicit DesktopRig(const pc::MachineOptions& options = {}) : machine(options), host(machine) {
    state.machine = &machine;
    machine.DosServices().MapDrive('C', directory.Path().string());
    SetScreenMode(state, ScreenMode::Graphics);
    ResetHotSpots(state);
  }

  // Runs code that may end the program; the exit code when it did.
  std::optional<int> ExitCodeOf(const std::function<void()>& code) {
    try {
      code();
    } catch (const pc::ProgramTerminated& ended) {
      return ended.exitCode;
    }
    return std::nullopt;
  }

  // Paints every pixel straight into the planes, behind the graphics controller.
  void Paint(const std::function<int(int, int)>& colour) { PaintPlanes(machine, colour); }

  TemporaryDirectory directory;
  pc::Machine machine;
  RecordingHost host;
  ShellState state;
};

// A background in which neighbouring pixels differ, so a stray pixel shows.
inline int Speckle(int x, int y) { return (x * 5 + y * 3 + x / 8 + 1) & 15; }

}  // namespace kestran::testing
