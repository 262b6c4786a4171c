#include "platform/fast_print.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pc/machine.h"
#include "platform/vga_registers.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::uint8_t kLastTextModeNumber = 7;
constexpr int kWideTextColumns = 132;
constexpr std::uint16_t kGraphicsCharacterTableVector = 0x43 * 4;  // 0000:010C
constexpr int kMaskBytes = 4096;

void PrintIntoTextBuffer(pc::Machine& machine, std::string_view text, int r0, int c0, int columns,
                         std::uint8_t attribute) {
  auto at = static_cast<std::uint16_t>(2 * (r0 * columns + c0));
  for (const char character : text) {
    machine.Write8(pc::kTextSegment, at, static_cast<std::uint8_t>(character));
    machine.Write8(pc::kTextSegment, static_cast<std::uint16_t>(at + 1), attribute);
    at = static_cast<std::uint16_t>(at + 2);
  }
}

// Eight rows of eight bytes turned about: byte k of rows[r] becomes byte r of rows[k].
void TurnAbout(std::array<std::uint64_t, 8>& rows) {
  constexpr std::uint64_t kLow32 = 0x00000000FFFFFFFFull;
  constexpr std::uint64_t kLow16 = 0x0000FFFF0000FFFFull;
  constexpr std::uint64_t kLow8 = 0x00FF00FF00FF00FFull;
  for (std::size_t r = 0; r < 4; ++r) {
    const std::uint64_t x = rows[r], y = rows[r + 4];
    rows[r] = (x & kLow32) | (y << 32);
    rows[r + 4] = (x >> 32) | (y & ~kLow32);
  }
  for (const std::size_t r : {0u, 1u, 4u, 5u}) {
    const std::uint64_t x = rows[r], y = rows[r + 2];
    rows[r] = (x & kLow16) | ((y & kLow16) << 16);
    rows[r + 2] = ((x >> 16) & kLow16) | (y & ~kLow16);
  }
  for (const std::size_t r : {0u, 2u, 4u, 6u}) {
    const std::uint64_t x = rows[r], y = rows[r + 1];
    rows[r] = (x & kLow8) | ((y & kLow8) << 8);
    rows[r + 1] = ((x >> 8) & kLow8) | (y & ~kLow8);
  }
}

#if defined(__SSE2__)
// Sixteen glyphs of 16 rows turned about with the processor's byte
// interleaves: row i of the 16 cells goes to ones[i * cells], 16 bytes.
void TurnAboutSixteen(const std::uint8_t* const* glyphs, std::uint8_t* ones, int cells) {
  __m128i x[16];
  for (int c = 0; c < 16; ++c) x[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs[c]));
  __m128i y[16];
  for (int j = 0; j < 8; ++j) {  // pairs of cells, rows 0..7 and 8..15
    y[j] = _mm_unpacklo_epi8(x[2 * j], x[2 * j + 1]);
    y[j + 8] = _mm_unpackhi_epi8(x[2 * j], x[2 * j + 1]);
  }
  __m128i z[16];
  for (int j = 0; j < 4; ++j) {  // fours of cells, rows 0..3, 4..7, 8..11, 12..15
    z[j] = _mm_unpacklo_epi16(y[2 * j], y[2 * j + 1]);
    z[j + 4] = _mm_unpackhi_epi16(y[2 * j], y[2 * j + 1]);
    z[j + 8] = _mm_unpacklo_epi16(y[8 + 2 * j], y[8 + 2 * j + 1]);
    z[j + 12] = _mm_unpackhi_epi16(y[8 + 2 * j], y[8 + 2 * j + 1]);
  }
  for (int g = 0; g < 4; ++g) {  // rows 4g..4g+3
    const __m128i* four = z + 4 * g;
    const __m128i low01 = _mm_unpacklo_epi32(four[0], four[1]);   // rows 4g, 4g+1 of cells 0..7
    const __m128i high01 = _mm_unpackhi_epi32(four[0], four[1]);  // rows 4g+2, 4g+3 of cells 0..7
    const __m128i low23 = _mm_unpacklo_epi32(four[2], four[3]);   // the same of cells 8..15
    const __m128i high23 = _mm_unpackhi_epi32(four[2], four[3]);
    const __m128i rows[4] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
                             _mm_unpacklo_epi64(high01, high23), _mm_unpackhi_epi64(high01, high23)};
    for (int k = 0; k < 4; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ones + (4 * g + k) * cells), rows[k]);
    }
  }
}
#endif

// The cells' glyphs laid out row by row: ones[i * cells + c] is row i of
// cell c's glyph. Sixteen cells of 16 rows or eight cells by eight rows at
// a time where the processor and the bytes allow it, the rest one by one.
void GlyphRowsOfCells(const std::uint8_t* const* glyphs, int cells, int height, std::uint8_t* ones) {
  int turned = 0;  // the cells done sixteen at a time
#if defined(__SSE2__)
  if (height == 16) {
    for (; turned + 16 <= cells; turned += 16) TurnAboutSixteen(glyphs + turned, ones + turned, cells);
  }
#endif
  int fullCells = turned;
  int fullRows = 0;
  if constexpr (std::endian::native == std::endian::little) {
    fullCells = turned + (cells - turned) / 8 * 8;
    fullRows = height / 8 * 8;
  }
  for (int c0 = turned; c0 < fullCells; c0 += 8) {
    for (int i0 = 0; i0 < fullRows; i0 += 8) {
      std::array<std::uint64_t, 8> rows;
      for (std::size_t c = 0; c < 8; ++c) std::memcpy(&rows[c], glyphs[static_cast<std::size_t>(c0) + c] + i0, 8);
      TurnAbout(rows);
      for (int k = 0; k < 8; ++k) std::memcpy(ones + (i0 + k) * cells + c0, &rows[static_cast<std::size_t>(k)], 8);
    }
  }
  for (int i = 0; i < height; ++i) {
    for (int c = i < fullRows ? fullCells : turned; c < cells; ++c) {
      ones[i * cells + c] = glyphs[static_cast<std::size_t>(c)][i];
    }
  }
}

std::uint8_t ReadGraphicsRegister(pc::Machine& machine, std::uint8_t index) {
  machine.Out(vga::kGraphicsIndex, index);
  return machine.In(vga::kGraphicsData);
}

// Opaque cells: each glyph row's 1 bits in the foreground, its 0 bits in the
// background, a run of cells at a time.
void PaintIntoPlanes(pc::Machine& machine, std::string_view text, int r0, int c0, int columns,
                     std::uint8_t attribute) {
  const auto foreground = static_cast<std::uint8_t>(attribute & 0x0F);
  const auto background = static_cast<std::uint8_t>(attribute >> 4);
  const std::uint8_t height = machine.Read8(pc::kBiosDataSegment, pc::kCharacterHeight);
  const std::uint16_t fontOffset = machine.Read16(0, kGraphicsCharacterTableVector);
  const std::uint16_t fontSegment = machine.Read16(0, static_cast<std::uint16_t>(kGraphicsCharacterTableVector + 2));

  // A plane whose bit is the same in both colours is all ones or all zeros
  // (set/reset); one whose bit is only in the foreground takes the glyph
  // rows, one only in the background their complements. Whole bytes, so
  // nothing needs the latches.
  const auto samePlanes = static_cast<std::uint8_t>(~(foreground ^ background) & 0x0F);
  const auto glyphPlanes = static_cast<std::uint8_t>(foreground & ~background & 0x0F);
  const auto complementPlanes = static_cast<std::uint8_t>(~foreground & background & 0x0F);
  const std::uint8_t setReset = ReadGraphicsRegister(machine, vga::kSetReset);
  const std::uint8_t enableSetReset = ReadGraphicsRegister(machine, vga::kEnableSetReset);
  machine.Out(vga::kSequencerIndex, vga::kMapMaskIndex);
  const std::uint8_t mapMask = machine.In(vga::kSequencerData);
  vga::SetGraphicsRegister(machine, vga::kMode, 0);
  vga::SetGraphicsRegister(machine, vga::kDataRotate, 0);
  vga::SetGraphicsRegister(machine, vga::kColourDontCare, 0);
  vga::SetGraphicsRegister(machine, vga::kBitMask, 0xFF);
  vga::SetGraphicsRegister(machine, vga::kSetReset, foreground);

  // The font where it lies, when it lies in plain memory (it does: the video
  // BIOS's or the shell's own table); otherwise each glyph is read.
  const std::uint8_t* font = machine.PlainMemory(fontSegment, fontOffset, height * 256u);
  // The glyph rows of a run of cells, row by row (`cells` bytes a row), and
  // their complements. Buffers are filled before they are read.
  std::array<std::uint8_t, kMaskBytes> ones;
  std::array<std::uint8_t, kMaskBytes> zeros;
  std::array<const std::uint8_t*, kMaskBytes> glyphs;  // each cell's glyph, row 0
  std::array<std::uint8_t, kMaskBytes> readGlyphs;     // glyphs read one by one from a large font
  const int runLength = height == 0 ? static_cast<int>(text.size()) : std::max(1, kMaskBytes / height);
  auto cell = static_cast<std::uint16_t>(r0 * height * columns + c0);
  for (std::size_t first = 0; first < text.size() && height > 0; first += static_cast<std::size_t>(runLength)) {
    const std::string_view run = text.substr(first, static_cast<std::size_t>(runLength));
    const int cells = static_cast<int>(run.size());
    for (int c = 0; c < cells; ++c) {
      const auto code = static_cast<unsigned char>(run[static_cast<std::size_t>(c)]);
      if (font != nullptr) {
        glyphs[static_cast<std::size_t>(c)] = font + code * height;
      } else {
        std::uint8_t* into = readGlyphs.data() + c * height;
        machine.ReadBlock(fontSegment, static_cast<std::uint16_t>(fontOffset + code * height),
                          std::span<std::uint8_t>(into, height));
        glyphs[static_cast<std::size_t>(c)] = into;
      }
    }
    GlyphRowsOfCells(glyphs.data(), cells, height, ones.data());
    pc::VideoBlock block;
    block.offset = cell;
    block.width = cells;
    block.rows = height;
    block.stride = columns;
    block.dataStride = cells;
    if ((glyphPlanes | samePlanes) != 0) {
      vga::SetMapMask(machine, static_cast<std::uint8_t>(glyphPlanes | samePlanes));
      vga::SetGraphicsRegister(machine, vga::kEnableSetReset, samePlanes);
      block.data = ones.data();
      machine.WriteVideoBlock(block);
    }
    if (complementPlanes != 0) {
      vga::SetMapMask(machine, complementPlanes);
      vga::SetGraphicsRegister(machine, vga::kEnableSetReset, 0);
      for (int k = 0; k < cells * height; ++k) {
        zeros[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(~ones[static_cast<std::size_t>(k)]);
      }
      block.data = zeros.data();
      machine.WriteVideoBlock(block);
    }
    cell = static_cast<std::uint16_t>(cell + cells);
  }

  vga::SetGraphicsRegister(machine, vga::kSetReset, setReset);
  vga::SetGraphicsRegister(machine, vga::kEnableSetReset, enableSetReset);
  vga::SetMapMask(machine, mapMask);
}

}  // namespace

void FastPrint(ShellState& state, std::string_view text, std::int16_t row, std::int16_t column,
               std::int16_t attribute) {
  if (text.empty()) return;
  pc::Machine& machine = *state.machine;
  const pc::VideoModeInfo mode = machine.Video().GetMode();
  const int columns = mode.columns;
  const int c0 = column - 1;
  const int r0 = row - 1;
  if (c0 < 0) return;
  if (c0 + static_cast<int>(text.size()) > columns) {
    if (columns - c0 < 1) return;
    text = text.substr(0, static_cast<std::size_t>(columns - c0));
  }
  const auto attributeByte = static_cast<std::uint8_t>(static_cast<unsigned>(attribute) & 0xFFu);
  if (mode.mode <= kLastTextModeNumber || columns == kWideTextColumns) {
    PrintIntoTextBuffer(machine, text, r0, c0, columns, attributeByte);
  } else {
    PaintIntoPlanes(machine, text, r0, c0, columns, attributeByte);
  }
}

}  // namespace kestran
