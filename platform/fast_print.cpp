#include "platform/fast_print.h"

#include <algorithm>
#include <array>
#include <span>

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

// The cells' glyphs laid out row by row: ones[i * cells + c] is row i of
// cell c's glyph.
void GlyphRowsOfCells(const std::uint8_t* const* glyphs, int cells, int height, std::uint8_t* ones) {
  for (int i = 0; i < height; ++i) {
    for (int c = 0; c < cells; ++c) ones[i * cells + c] = glyphs[static_cast<std::size_t>(c)][i];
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
