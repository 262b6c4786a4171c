#include "pc/screen_output.h"

#include <bit>
#include <cstring>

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

// For each font byte, the 8 pixels it covers as a 64-bit mask: 0xFF where a
// bit is set, the leftmost pixel (bit 7) first in memory.
constexpr std::array<std::uint64_t, 256> GlyphRowMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned glyph = 0; glyph < 256; ++glyph) {
    std::uint64_t mask = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if ((glyph >> (7 - k) & 1u) == 0) continue;
      const unsigned byte = std::endian::native == std::endian::little ? k : 7 - k;
      mask |= std::uint64_t{0xFF} << (8 * byte);
    }
    masks[glyph] = mask;
  }
  return masks;
}
constexpr std::array<std::uint64_t, 256> kGlyphRowMasks = GlyphRowMasks();
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// For each attribute byte, its background in every byte of a word and what
// turns that into its foreground (xor), for the blink's visible phase.
struct CellColours {
  std::uint64_t back = 0;
  std::uint64_t change = 0;
};
constexpr std::array<CellColours, 256> AttributeColours() {
  std::array<CellColours, 256> colours{};
  for (unsigned attribute = 0; attribute < 256; ++attribute) {
    const std::uint64_t back = (attribute >> 4 & 0x07u) * kEveryByte;
    colours[attribute] = {back, ((attribute & 0x0Fu) * kEveryByte) ^ back};
  }
  return colours;
}
constexpr std::array<CellColours, 256> kAttributeColours = AttributeColours();

void RenderText(const Machine& machine, Frame& frame, bool blinkVisible) {
  frame.width = kTextScreenWidth;
  frame.height = kTextScreenHeight;
  frame.pixels.resize(static_cast<std::size_t>(kTextScreenWidth) * kTextScreenHeight);
  RenderTextScreen(machine, blinkVisible, frame.pixels.data());
}
}  // namespace

void RenderTextRow(const Machine& machine, int y, bool blinkVisible, std::uint8_t* out) {
  const std::uint8_t* text = machine.Memory() + Linear(kTextSegment, 0) + y / 16 * 80 * 2;
  const std::uint8_t* font = fonts::kCellFont8x16 + y % 16;
  // In the blink's hidden phase a blinking cell shows its background alone.
  const std::uint8_t hidden = blinkVisible ? 0x00 : 0x80;
  for (int column = 0; column < 80; ++column, out += 8) {
    const std::uint8_t character = text[column * 2];
    const std::uint8_t attribute = text[column * 2 + 1];
    const CellColours& colours = kAttributeColours[attribute];
    const std::uint64_t change = (attribute & hidden) != 0 ? 0 : colours.change;
    // Eight pixels of a glyph row in one store.
    const std::uint64_t pixels = colours.back ^ (change & kGlyphRowMasks[font[character * 16]]);
    std::memcpy(out, &pixels, sizeof pixels);
  }
}

void RenderTextScreen(const Machine& machine, bool blinkVisible, std::uint8_t* out) {
  for (int y = 0; y < kTextScreenHeight; ++y) {
    RenderTextRow(machine, y, blinkVisible, out + static_cast<std::ptrdiff_t>(y) * kTextScreenWidth);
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
