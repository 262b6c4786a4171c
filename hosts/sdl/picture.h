#pragma once
// The picture the window shows: the PC's screen as palette indices in a
// 640x480 canvas (the 640x400 text screen centred in it), the mouse driver's
// pointer drawn over it, and the canvas scaled by a whole number into the
// window's pixels with the 4:3 shape kept and black bars around it.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/sdl/palette_rows.h"
#include "pc/screen_output.h"

namespace kestran::pc {
class Machine;
}

namespace kestran::sdl {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

struct PictureLayout {
  int scale = 1;
  int left = 0;  // where the picture's pixel (0, 0) lies in the window's pixels
  int top = 0;
};

// The largest whole-number scale at which the picture fits the pixels (at
// least 1: a smaller window shows the picture's top-left part), centred.
PictureLayout LayoutFor(int pixelWidth, int pixelHeight);

// The scale of a new window that fits the usable part of the screen.
int WindowScaleFor(int usableWidth, int usableHeight);

// A point in the window (in the window's own coordinates, which a HiDPI
// screen may count in larger units than pixels) to the picture's pixel,
// kept inside the picture.
struct PicturePoint {
  int x = 0;
  int y = 0;
};
PicturePoint PicturePointOf(const PictureLayout& layout, double pixelsPerUnitX, double pixelsPerUnitY, int windowX,
                            int windowY);

struct PictureArea;

// What the screen shows now, with the pointer if the driver shows it.
class Canvas {
 public:
  Canvas()
      : pixels_(static_cast<std::size_t>(kPictureWidth * kPictureHeight), 0),
        before_(static_cast<std::size_t>(kPictureWidth * kPictureHeight), 0) {}
  // The whole picture again.
  void Compose(const pc::Machine& machine, bool blinkVisible);
  // The picture brought up to date, and the areas where it differs from the
  // one before: in the graphics mode only the rows the VGA changed and the
  // pointer's are made again. The first time, everything.
  std::vector<PictureArea> Update(const pc::Machine& machine, bool blinkVisible);
  const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * kPictureWidth; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

 private:
  struct Pointer {
    bool shown = false;
    int x = 0;
    int y = 0;
    bool operator==(const Pointer&) const = default;
  };
  Pointer PointerOf(const pc::Machine& machine) const;

  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> before_;  // the rows being made again, as they were
  bool composed_ = false;
  bool graphics_ = false;
  Pointer pointer_;
  std::uint64_t seen_ = 0;  // the VGA's generation when the rows were last made
};

// Draws the pointer (the classic arrow, hot spot at its tip) with its tip at
// (x, y) into a 640x480 canvas of palette indices, clipped at the edges.
void DrawPointer(std::vector<std::uint8_t>& canvas, int x, int y);

// A run of changed picture rows with the columns that changed in them.
struct PictureArea {
  int top = 0;
  int bottom = 0;  // one past the last row
  int left = 0;
  int right = 0;   // one past the last column
};

// The areas where `now` differs from `before` (both 640x480).
std::vector<PictureArea> ChangedAreas(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now);

// Palette indices to the surface's pixel format, scaled and placed by the layout.
class SurfacePainter {
 public:
  void UseFormat(const SDL_PixelFormat* format);
  // Fills the whole surface with black.
  void Clear(SDL_Surface* surface) const;
  // Paints the area of the canvas; returns the window pixels it covered.
  SDL_Rect Paint(const std::vector<std::uint8_t>& canvas, const PictureArea& area, const PictureLayout& layout,
                 SDL_Surface* surface) const;

 private:
  PaletteTable table_;
  std::uint32_t black_ = 0;
  int bytesPerPixel_ = 4;
};

}  // namespace kestran::sdl
