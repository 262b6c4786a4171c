#include "pc/screen_output.h"

#include "fonts/fonts.h"
#include "pc/machine.h"
#include "pc/planar_rows.h"

namespace kestran::pc {

const std::array<std::uint32_t, 16> kDefaultPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {
void RenderGraphics(const Machine& machine, Frame& frame) {
  frame.width = 640;
  frame.height = 480;
  frame.pixels.resize(640u * 480u);
  const Vga& vga = machine.VgaAdapter();
  ExpandPlanarRow(vga.Plane(0), vga.Plane(1), vga.Plane(2), vga.Plane(3), 80 * 480, frame.pixels.data());
}

void RenderText(const Machine& machine, Frame& frame, bool blinkVisible) {
  frame.width = 640;
  frame.height = kTextScreenHeight;
  frame.pixels.resize(640u * kTextScreenHeight);
  for (int y = 0; y < kTextScreenHeight; ++y) RenderTextRow(machine, y, blinkVisible, frame.pixels.data() + y * 640);
}
}  // namespace

void ExpandPlanarRow(const std::uint8_t* plane0, const std::uint8_t* plane1, const std::uint8_t* plane2,
                     const std::uint8_t* plane3, int bytes, std::uint8_t* out) {
  static const PlanarRowExpander fastest = PlanarRowWays().back().expand;
  fastest(plane0, plane1, plane2, plane3, bytes, out);
}

void RenderTextRow(const Machine& machine, int y, bool blinkVisible, std::uint8_t* out) {
  const std::uint8_t* text = machine.Memory() + Linear(kTextSegment, 0) + y / 16 * 80 * 2;
  const int line = y % 16;
  for (int column = 0; column < 80; ++column, out += 8) {
    const std::uint8_t character = text[column * 2];
    const std::uint8_t attribute = text[column * 2 + 1];
    std::uint8_t foreground = attribute & 0x0F;
    const std::uint8_t background = attribute >> 4 & 0x07;
    if ((attribute & 0x80) != 0 && !blinkVisible) foreground = background;
    const std::uint8_t glyph = fonts::kCellFont8x16[character * 16 + line];
    for (int k = 0; k < 8; ++k) out[k] = (glyph >> (7 - k) & 1) ? foreground : background;
  }
}

void RenderScreen(const Machine& machine, Frame& frame, bool blinkVisible) {
  if (machine.VideoModeNumber() == kGraphicsMode) {
    RenderGraphics(machine, frame);
  } else {
    RenderText(machine, frame, blinkVisible);
  }
}

}  // namespace kestran::pc
