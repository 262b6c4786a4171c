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

// The text screen's size in pixels (80x25 cells of 8x16).
inline constexpr int kTextScreenWidth = 640;
inline constexpr int kTextScreenHeight = 400;

// The text buffer drawn with the 8x16 font into `out`: kTextScreenHeight
// rows of kTextScreenWidth palette indices.
void RenderTextScreen(const Machine& machine, bool blinkVisible, std::uint8_t* out);

// Row y (0..kTextScreenHeight - 1) of the text screen: kTextScreenWidth
// palette indices at `out`.
void RenderTextRow(const Machine& machine, int y, bool blinkVisible, std::uint8_t* out);

}  // namespace kestran::pc
