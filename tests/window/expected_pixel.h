#pragma once
// What a window pixel should show of the planes, from the planes themselves:
// the colour (0xRRGGBB, default palette) of the picture pixel the window pixel
// at (wx, wy) falls on, black in the bars around the picture.
#include <cstddef>
#include <cstdint>

#include "hosts/sdl/picture.h"
#include "pc/screen_output.h"
#include "pc/vga.h"

namespace kestran::sdl {

inline std::uint32_t ExpectedWindowRgb(const pc::Vga& vga, const PictureLayout& layout, int wx, int wy) {
  const int x = (wx - layout.left) / layout.scale;
  const int y = (wy - layout.top) / layout.scale;
  if (wx < layout.left || wy < layout.top || x >= kPictureWidth || y >= kPictureHeight) return 0;
  const int at = y * pc::Vga::kRowBytes + x / 8;
  int index = 0;
  for (int p = 0; p < 4; ++p) index |= (vga.Plane(p)[at] >> (7 - x % 8) & 1) << p;
  return pc::kDefaultPalette[static_cast<std::size_t>(index)];
}

}  // namespace kestran::sdl
