#include "platform/rom_text.h"

#include <algorithm>
#include <array>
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

// Where a character's glyph lands: the screen byte that holds its first
// pixel, and how far into that byte it starts.
struct GlyphPlace {
  int byte;
  int shift;
};

GlyphPlace PlaceOf(std::int16_t at) {
  const int pixel = at + 1;
  const int byte = FloorDivide8(pixel);
  return {byte, pixel - byte * 8};
}

bool GlyphHasBits(const std::uint8_t* glyph) {
  return std::any_of(glyph, glyph + kGlyphRows, [](std::uint8_t row) { return row != 0; });
}

// Text in steps of 8 (labels, titles, the clock): every glyph starts at the
// same pixel of its byte, so each screen byte is the left part of one glyph
// and the right part of the glyph before it. The text starts at `start`;
// its glyph rows from `firstRow` (0..7), `rows` of them, of the screen
// bytes firstByte..lastByte go to `out`, `width` bytes apart (every byte
// written).
void GatherStepsOfEight(const std::uint8_t* font, std::string_view text, std::int16_t start, int firstByte,
                        int lastByte, int firstRow, int rows, std::uint8_t* out, int width) {
  const int count = static_cast<int>(text.size());
  auto glyphRow = [&](int i, int j) -> unsigned {
    if (i < 0 || i >= count) return 0;
    const auto code = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    return code < kRomGlyphs ? font[code * kGlyphRows + j] : 0u;
  };
  const GlyphPlace place = PlaceOf(start);
  const int shift = place.shift;
  for (int row = 0; row < rows; ++row) {
    const int j = firstRow + row;
    for (int b = firstByte; b <= lastByte; ++b) {
      const int i = b - place.byte;
      unsigned bits = glyphRow(i, j) >> shift;
      if (shift != 0) bits |= glyphRow(i - 1, j) << (8 - shift) & 0xFFu;
      out[row * width + (b - firstByte)] = static_cast<std::uint8_t>(bits);
    }
  }
}

bool AnyGlyphBits(const std::uint8_t* font, std::string_view text) {
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    if (code < kRomGlyphs && GlyphHasBits(font + code * kGlyphRows)) return true;
  }
  return false;
}

// The ROM font where it lies in memory, else read out of it into `copied`.
const std::uint8_t* RomFont(pc::Machine& machine, std::array<std::uint8_t, kRomGlyphs * kGlyphRows>& copied) {
  const std::uint8_t* font = machine.PlainMemory(pc::kRomFontSegment, pc::kRomFontOffset, kRomGlyphs * kGlyphRows);
  if (font != nullptr) return font;
  machine.ReadBlock(pc::kRomFontSegment, pc::kRomFontOffset, copied);
  return copied.data();
}

constexpr int kLongestInSteps = 4096;

// Whether the text can be drawn in steps of 8 from x without a glyph running past the largest x.
bool FitsInStepsOfEight(std::string_view text, std::int16_t x) {
  return !text.empty() && text.size() <= kLongestInSteps &&
         x + 8 * (static_cast<int>(text.size()) - 1) <= std::numeric_limits<std::int16_t>::max() - 8;
}

void DrawInStepsOfEight(ShellState& state, const std::uint8_t* font, std::string_view text, std::int16_t& x,
                        std::int16_t y, std::int16_t colour) {
  const int count = static_cast<int>(text.size());
  const std::int16_t start = x;
  x = static_cast<std::int16_t>(x + 8 * count);
  if (!AnyGlyphBits(font, text)) return;
  const GlyphPlace place = PlaceOf(start);
  const int firstByte = std::max(place.byte, 0);
  const int lastByte = std::min(place.byte + count - 1 + (place.shift != 0 ? 1 : 0), kScreenBytes - 1);
  const int top = std::max<int>(y, 0);
  const int bottom = std::min<int>(y + kGlyphRows - 1, kScreenRows - 1);
  if (lastByte < firstByte || top > bottom) {
    // Nothing on the screen; the lines would still have set and reset the registers.
    PaintBitRows(state, 0, 0, nullptr, 0, 0, colour);
    return;
  }
  const int width = lastByte - firstByte + 1;
  const int rows = bottom - top + 1;
  std::array<std::uint8_t, kGlyphRows * kScreenBytes> band;  // every byte in use is written
  GatherStepsOfEight(font, text, start, firstByte, lastByte, top - y, rows, band.data(), width);
  PaintBitRows(state, firstByte, top, band.data(), width, rows, colour);
}
}  // namespace

void DrawRomText(ShellState& state, std::string_view text, std::int16_t& x, std::int16_t y, std::int16_t colour,
                 std::int16_t step) {
  // The same pixels as the lines, gathered into one band of the text's 8
  // rows and painted at once (the pixels of all the lines take one colour,
  // so where characters overlap it does not matter which came first).
  // A line that would run past the largest x goes the lines' own way.
  std::array<std::uint8_t, kRomGlyphs * kGlyphRows> copied;
  const std::uint8_t* font = RomFont(*state.machine, copied);
  if (step == 8 && FitsInStepsOfEight(text, x)) {
    DrawInStepsOfEight(state, font, text, x, y, colour);
    return;
  }

  // First the bytes the glyphs with pixels cover, on the screen.
  bool anyBits = false;
  int firstByte = kScreenBytes;
  int lastByte = -1;
  std::int16_t at = x;
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    if (code < kRomGlyphs) {
      if (at > std::numeric_limits<std::int16_t>::max() - 8) return DrawAsLines(state, text, x, y, colour, step);
      if (GlyphHasBits(font + code * kGlyphRows)) {
        anyBits = true;
        const GlyphPlace place = PlaceOf(at);
        firstByte = std::min(firstByte, std::max(place.byte, 0));
        lastByte = std::max(lastByte, std::min(place.byte + (place.shift != 0 ? 1 : 0), kScreenBytes - 1));
      }
    }
    at = static_cast<std::int16_t>(at + step);
  }
  const std::int16_t start = x;
  x = at;
  if (!anyBits) return;
  const int top = std::max<int>(y, 0);
  const int bottom = std::min<int>(y + kGlyphRows - 1, kScreenRows - 1);
  if (lastByte < firstByte || top > bottom) {
    // Nothing on the screen; the lines would still have set and reset the registers.
    PaintBitRows(state, 0, 0, nullptr, 0, 0, colour);
    return;
  }

  // Then the glyphs' rows on the screen into a band of exactly those bytes.
  const int width = lastByte - firstByte + 1;
  const int rows = bottom - top + 1;
  std::array<std::uint8_t, kGlyphRows * kScreenBytes> band;  // the part in use is cleared first
  std::fill_n(band.begin(), width * rows, std::uint8_t{0});
  at = start;
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    const std::uint8_t* glyph = font + code * kGlyphRows;
    if (code < kRomGlyphs && GlyphHasBits(glyph)) {
      const GlyphPlace place = PlaceOf(at);
      const int column = place.byte - firstByte;
      // Both bytes of the glyph's rows, where they are on the screen.
      const bool leftOn = column >= 0 && column < width;
      const bool rightOn = column + 1 >= 0 && column + 1 < width;
      if (leftOn && rightOn) {
        std::uint8_t* out = band.data() + column;
        for (int row = 0; row < rows; ++row, out += width) {
          const unsigned bits = static_cast<unsigned>(glyph[row + top - y]) << (8 - place.shift);
          out[0] = static_cast<std::uint8_t>(out[0] | (bits >> 8));
          out[1] = static_cast<std::uint8_t>(out[1] | (bits & 0xFF));
        }
      } else if (leftOn || rightOn) {
        // At the left or the right end of the screen: one of the two bytes.
        const int kept = leftOn ? column : column + 1;
        const int down = leftOn ? 8 : 0;
        for (int row = 0; row < rows; ++row) {
          const unsigned bits = static_cast<unsigned>(glyph[row + top - y]) << (8 - place.shift);
          std::uint8_t& out = band[static_cast<std::size_t>(row * width + kept)];
          out = static_cast<std::uint8_t>(out | (bits >> down & 0xFF));
        }
      }
    }
    at = static_cast<std::int16_t>(at + step);
  }
  PaintBitRows(state, firstByte, top, band.data(), width, rows, colour);
}

void DrawRomTextOnBox(ShellState& state, std::string_view text, std::int16_t x, std::int16_t y,
                      std::int16_t textColour, std::int16_t boxColour) {
  const int count = static_cast<int>(text.size());
  const int left = std::max<int>(x, 0);
  const int right = std::min(x + 8 * count, kScreenBytes * 8 - 1);
  const int top = std::max(y - 1, 0);
  const int bottom = std::min(y + 8, kScreenRows - 1);
  const int firstByte = left / 8;
  const int lastByte = right / 8;
  const int width = lastByte - firstByte + 1;
  const int rows = bottom - top + 1;
  std::array<std::uint8_t, kRomGlyphs * kGlyphRows> copied;
  const std::uint8_t* font = RomFont(*state.machine, copied);
  if (!FitsInStepsOfEight(text, x) || left > right || width < 1 || rows < 1) {
    FillBox(state, x, static_cast<std::int16_t>(y - 1), static_cast<std::int16_t>(x + 8 * count),
            static_cast<std::int16_t>(y + 8), boxColour);
    std::int16_t at = x;
    DrawRomText(state, text, at, y, textColour, 8);
    return;
  }
  // The glyphs' pixels run from x + 1 to x + 8 * count and from y to y + 7:
  // all inside the box, so its bytes hold every byte of the text.
  std::array<std::uint8_t, kScreenBytes> boxMasks;  // set before they are read
  std::fill_n(boxMasks.begin(), width, std::uint8_t{0xFF});
  boxMasks[0] = static_cast<std::uint8_t>(0xFFu >> (left & 7));
  boxMasks[static_cast<std::size_t>(width - 1)] &= static_cast<std::uint8_t>(0xFFu << (7 - (right & 7)));
  std::array<std::uint8_t, (kGlyphRows + 2) * kScreenBytes> bits;  // the part in use is cleared first
  std::fill_n(bits.begin(), width * rows, std::uint8_t{0});
  const int textTop = std::max<int>(y, 0);
  const int textBottom = std::min(y + kGlyphRows - 1, kScreenRows - 1);
  if (textTop <= textBottom && AnyGlyphBits(font, text)) {
    GatherStepsOfEight(font, text, x, firstByte, lastByte, textTop - y, textBottom - textTop + 1,
                       bits.data() + (textTop - top) * width, width);
  }
  PaintInkOnBox(state, firstByte, top, bits.data(), boxMasks.data(), width, rows, textColour, boxColour);
}

}  // namespace kestran
