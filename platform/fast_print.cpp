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
constexpr std::uint8_t kWriteMode2ReadMode1 = 0x0A;
constexpr int kMostGlyphRows = 255;  // the character height is a byte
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

// Each glyph row is two masked writes: the glyph's 1 bits in the foreground,
// then its 0 bits in the background, each after a read that loads the
// latches. The two masks share no bit, so the cells are painted as blocks:
// all the foreground bits of a run of cells, then all their background bits.
void PaintIntoPlanes(pc::Machine& machine, std::string_view text, int r0, int c0, int columns,
                     std::uint8_t attribute) {
  const auto foreground = static_cast<std::uint8_t>(attribute & 0x0F);
  const auto background = static_cast<std::uint8_t>(attribute >> 4);
  const std::uint8_t height = machine.Read8(pc::kBiosDataSegment, pc::kCharacterHeight);
  const std::uint16_t fontOffset = machine.Read16(0, kGraphicsCharacterTableVector);
  const std::uint16_t fontSegment = machine.Read16(0, static_cast<std::uint16_t>(kGraphicsCharacterTableVector + 2));

  vga::SetGraphicsRegister(machine, vga::kMode, kWriteMode2ReadMode1);
  vga::SetGraphicsRegister(machine, vga::kDataRotate, 0);
  vga::SetGraphicsRegister(machine, vga::kColourDontCare, 0);
  machine.Out(vga::kGraphicsIndex, vga::kBitMask);

  // The glyph rows of a run of cells, row by row (`cells` masks a row).
  std::array<std::uint8_t, kMaskBytes> masks{};
  std::array<std::uint8_t, kMostGlyphRows> glyph{};
  const int runLength = height == 0 ? static_cast<int>(text.size()) : std::max(1, kMaskBytes / height);
  auto cell = static_cast<std::uint16_t>(r0 * height * columns + c0);
  for (std::size_t first = 0; first < text.size() && height > 0; first += static_cast<std::size_t>(runLength)) {
    const std::string_view run = text.substr(first, static_cast<std::size_t>(runLength));
    const int cells = static_cast<int>(run.size());
    for (int c = 0; c < cells; ++c) {
      const auto code = static_cast<unsigned char>(run[static_cast<std::size_t>(c)]);
      machine.ReadBlock(fontSegment, static_cast<std::uint16_t>(fontOffset + code * height),
                        std::span<std::uint8_t>(glyph.data(), height));
      for (int i = 0; i < height; ++i) masks[static_cast<std::size_t>(i * cells + c)] = glyph[static_cast<std::size_t>(i)];
    }
    pc::VideoBlock block;
    block.offset = cell;
    block.width = cells;
    block.rows = height;
    block.stride = columns;
    block.masks = masks.data();
    block.maskStride = cells;
    block.readFirst = true;
    block.value = foreground;
    machine.WriteVideoBlock(block);
    for (int k = 0; k < cells * height; ++k) {
      masks[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(~masks[static_cast<std::size_t>(k)]);
    }
    block.value = background;
    machine.WriteVideoBlock(block);
    cell = static_cast<std::uint16_t>(cell + cells);
  }

  vga::SetGraphicsRegister(machine, vga::kBitMask, 0xFF);
  vga::SetGraphicsRegister(machine, vga::kMode, 0);
  vga::SetGraphicsRegister(machine, vga::kDataRotate, 0);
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
