#pragma once
// What a window pixel should show of the planes, from the planes themselves:
// the colour (0xRRGGBB, default palette) of the picture pixel whose block
// holds the window pixel at (wx, wy) (the block a pointer there maps back
// to), black in the bars around the picture.
#include <cstddef>
#include <cstdint>

#include "hosts/sdl/picture.h"
#include "pc/screen_output.h"
#include "pc/vga.h"

namespace kestran::sdl {

inline std::uint32_t ExpectedWindowRgb(const pc::Vga& vga, const PictureLayout& layout, int wx, int wy) {
  if (wx < layout.left || wy < layout.top || wx >= layout.left + layout.width || wy >= layout.top + layout.height) {
    return 0;
  }
  const auto [x, y] = common::PicturePixelAt(layout, wx, wy);
  const int at = y * pc::Vga::kRowBytes + x / 8;
  int index = 0;
  for (int p = 0; p < 4; ++p) index |= (vga.Plane(p)[at] >> (7 - x % 8) & 1) << p;
  return pc::kDefaultPalette[static_cast<std::size_t>(index)];
}

}  // namespace kestran::sdl
