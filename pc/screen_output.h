#pragma once
// What the monitor shows: the VGA planes (graphics mode, 640x480) or the text
// buffer drawn with the 8x16 font (text mode, 640x400), as palette indices.
#include <array>
#include <cstdint>
#include <vector>

namespace kestran::pc {

class Machine;

// The default palette of the 16-colour modes, as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kDefaultPalette;

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // one palette index per pixel, row by row
};

// blinkVisible: whether blinking characters are in their visible phase.
void RenderScreen(const Machine& machine, Frame& frame, bool blinkVisible = true);

// Row y (0..399) of the text screen: 640 palette indices at `out`.
inline constexpr int kTextScreenHeight = 400;
void RenderTextRow(const Machine& machine, int y, bool blinkVisible, std::uint8_t* out);

// Planar bytes to palette indices: 8 pixels of one byte column of each plane.
void ExpandPlanarRow(const std::uint8_t* plane0, const std::uint8_t* plane1, const std::uint8_t* plane2,
                     const std::uint8_t* plane3, int bytes, std::uint8_t* out);

}  // namespace kestran::pc
