#include "platform/rom_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A glyph's eight rows in one word, row j in bits 8j..8j+7.
std::uint64_t GlyphBits(const std::uint8_t* glyph) {
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, glyph, sizeof bits);
  } else {
    for (int j = 0; j < kGlyphRows; ++j) bits |= std::uint64_t{glyph[j]} << (8 * j);
  }
  return bits;
}

constexpr std::uint64_t kEveryRow = 0x0101010101010101ull;

#if defined(__SSE2__)
// Eight screen bytes' glyph rows (one word a byte, row j in bits 8j..8j+7)
// laid out as eight rows of eight bytes, `width` apart: a transpose.
void StoreEightColumns(const std::uint64_t* columns, std::uint8_t* out, int width) {
  auto pair = [&](int k) {
    const __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + k));
    return _mm_unpacklo_epi8(both, _mm_srli_si128(both, 8));  // rows of columns k and k + 1, side by side
  };
  const __m128i u0 = pair(0);
  const __m128i u1 = pair(2);
  const __m128i u2 = pair(4);
  const __m128i u3 = pair(6);
  const __m128i low0 = _mm_unpacklo_epi16(u0, u1);   // rows 0..3 of columns 0..3
  const __m128i high0 = _mm_unpackhi_epi16(u0, u1);  // rows 4..7 of columns 0..3
  const __m128i low1 = _mm_unpacklo_epi16(u2, u3);
  const __m128i high1 = _mm_unpackhi_epi16(u2, u3);
  const __m128i rows[4] = {_mm_unpacklo_epi32(low0, low1), _mm_unpackhi_epi32(low0, low1),
                           _mm_unpacklo_epi32(high0, high1), _mm_unpackhi_epi32(high0, high1)};
  for (int k = 0; k < 4; ++k) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * k * width), rows[k]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (2 * k + 1) * width), _mm_srli_si128(rows[k], 8));
  }
}
#endif

// Text in steps of 8 (labels, titles, the clock): every glyph starts at the
// same pixel of its byte, so each screen byte is the left part of one glyph
// and the right part of the glyph before it, all eight rows at once. The
// text starts at `start`; its glyph rows from `firstRow` (0..7), `rows` of
// them, of the screen bytes firstByte..lastByte go to `out`, `width` bytes
// apart (every byte written).
void GatherStepsOfEight(const std::uint8_t* font, std::string_view text, std::int16_t start, int firstByte,
                        int lastByte, int firstRow, int rows, std::uint8_t* out, int width) {
  const int count = static_cast<int>(text.size());
  auto glyphOf = [&](int i) -> std::uint64_t {
    if (i < 0 || i >= count) return 0;
    const auto code = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    return code < kRomGlyphs ? GlyphBits(font + code * kGlyphRows) : 0;
  };
  const GlyphPlace place = PlaceOf(start);
  const int shift = place.shift;
  const std::uint64_t leftPart = kEveryRow * (0xFFu >> shift);
  const std::uint64_t rightPart = kEveryRow * (0xFFu << (8 - shift) & 0xFFu);
  // Each screen byte's eight rows, one word a byte.
  std::array<std::uint64_t, kScreenBytes> columns;  // the first `bytes` are set before they are read
  const int bytes = lastByte - firstByte + 1;
  std::uint64_t before = glyphOf(firstByte - place.byte - 1);
  for (int k = 0; k < bytes; ++k) {
    const std::uint64_t glyph = glyphOf(firstByte + k - place.byte);
    std::uint64_t bits = glyph >> shift & leftPart;
    if (shift != 0) bits |= before << (8 - shift) & rightPart;
    before = glyph;
    columns[static_cast<std::size_t>(k)] = bits;
  }
#if defined(__SSE2__)
  if (rows == kGlyphRows && bytes >= 8) {
    // Eight bytes at a time; the last eight end at the last byte, over
    // bytes already stored with the same rows.
    for (int k = 0; k + 8 <= bytes; k += 8) StoreEightColumns(columns.data() + k, out + k, width);
    if (bytes % 8 != 0) StoreEightColumns(columns.data() + bytes - 8, out + bytes - 8, width);
    return;
  }
#endif
  for (int k = 0; k < bytes; ++k, ++out) {
    std::uint64_t bits = columns[static_cast<std::size_t>(k)];
    if (rows == kGlyphRows) {  // the whole glyph on the screen: eight fixed stores
      for (int row = 0; row < kGlyphRows; ++row) out[row * width] = static_cast<std::uint8_t>(bits >> (8 * row));
    } else {
      bits >>= 8 * firstRow;
      std::uint8_t* to = out;
      for (int row = 0; row < rows; ++row, to += width, bits >>= 8) *to = static_cast<std::uint8_t>(bits & 0xFF);
    }
  }
}

bool AnyGlyphBits(const std::uint8_t* font, std::string_view text) {
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    if (code < kRomGlyphs && GlyphBits(font + code * kGlyphRows) != 0) return true;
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
      if (GlyphBits(font + code * kGlyphRows) != 0) {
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
    if (code < kRomGlyphs && GlyphBits(glyph) != 0) {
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
