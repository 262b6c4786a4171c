#include "platform/rom_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "pc/machine.h"
#include "platform/graphics.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr unsigned kRomGlyphs = 128;
constexpr int kGlyphRows = 8;
constexpr int kScreenBytes = 80;
constexpr int kScreenRows = 480;

// Each glyph row is a line of 9 pixels from the character's x whose style
// is the row's bits shifted left by 7: the line's first pixel stays as it is
// and the glyph's 8 pixels follow it.
void DrawAsLines(ShellState& state, std::string_view text, std::int16_t& x, std::int16_t y, std::int16_t colour,
                 std::int16_t step) {
  pc::Machine& machine = *state.machine;
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    if (code < kRomGlyphs) {
      for (int j = 0; j < kGlyphRows; ++j) {
        const auto at = static_cast<std::uint16_t>(pc::kRomFontOffset + code * kGlyphRows + j);
        const std::uint8_t bits = machine.Read8(pc::kRomFontSegment, at);
        const auto row = static_cast<std::int16_t>(y + j);
        DrawLine(state, x, row, static_cast<std::int16_t>(x + 8), row, colour, static_cast<LineStyle>(bits << 7));
      }
    }
    x = static_cast<std::int16_t>(x + step);
  }
}

int FloorDivide8(int value) { return value >= 0 ? value / 8 : -((7 - value) / 8); }
}  // namespace

void DrawRomText(ShellState& state, std::string_view text, std::int16_t& x, std::int16_t y, std::int16_t colour,
                 std::int16_t step) {
  // The same pixels as the lines, gathered into one band of the text's 8
  // rows and painted at once (the pixels of all the lines take one colour,
  // so where characters overlap it does not matter which came first).
  // A line that would run past the largest x goes the lines' own way.
  std::array<std::uint8_t, kGlyphRows * kScreenBytes> masks{};
  bool anyBits = false;
  int firstByte = kScreenBytes;
  int lastByte = -1;
  std::int16_t at = x;
  pc::Machine& machine = *state.machine;
  // The ROM font where it lies in memory (each glyph is read if it did not).
  const std::uint8_t* font = machine.PlainMemory(pc::kRomFontSegment, pc::kRomFontOffset, kRomGlyphs * kGlyphRows);
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    if (code < kRomGlyphs) {
      if (at > std::numeric_limits<std::int16_t>::max() - 8) return DrawAsLines(state, text, x, y, colour, step);
      std::array<std::uint8_t, kGlyphRows> glyph;
      if (font != nullptr) {
        std::memcpy(glyph.data(), font + code * kGlyphRows, kGlyphRows);
      } else {
        machine.ReadBlock(pc::kRomFontSegment, static_cast<std::uint16_t>(pc::kRomFontOffset + code * kGlyphRows),
                          glyph);
      }
      const int pixel = at + 1;
      const int byte = FloorDivide8(pixel);
      const int shift = pixel - byte * 8;
      for (int j = 0; j < kGlyphRows; ++j) {
        if (glyph[static_cast<std::size_t>(j)] == 0) continue;
        anyBits = true;
        const unsigned bits = static_cast<unsigned>(glyph[static_cast<std::size_t>(j)]) << (8 - shift);
        for (int k = 0; k < 2; ++k) {
          const int column = byte + k;
          const auto part = static_cast<std::uint8_t>(bits >> (8 - 8 * k) & 0xFF);
          if (column < 0 || column >= kScreenBytes || part == 0) continue;
          masks[static_cast<std::size_t>(j * kScreenBytes + column)] |= part;
          firstByte = std::min(firstByte, column);
          lastByte = std::max(lastByte, column);
        }
      }
    }
    at = static_cast<std::int16_t>(at + step);
  }
  x = at;
  const int top = std::max<int>(y, 0);
  const int bottom = std::min<int>(y + kGlyphRows - 1, kScreenRows - 1);
  if (!anyBits) return;
  if (lastByte < firstByte || top > bottom) {
    // Nothing on the screen; the lines would still have set and reset the registers.
    PaintBitRows(state, 0, 0, nullptr, 0, 0, colour);
    return;
  }
  // The band's masks, compacted to the bytes that hold pixels.
  const int width = lastByte - firstByte + 1;
  std::array<std::uint8_t, kGlyphRows * kScreenBytes> band;  // filled before it is read
  for (int row = top; row <= bottom; ++row) {
    const std::uint8_t* from = masks.data() + (row - y) * kScreenBytes + firstByte;
    std::copy_n(from, width, band.data() + (row - top) * width);
  }
  PaintBitRows(state, firstByte, top, band.data(), width, bottom - top + 1, colour);
}

}  // namespace kestran
