#include "platform/fast_print.h"

#include "pc/machine.h"
#include "platform/vga_registers.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::uint8_t kLastTextModeNumber = 7;
constexpr int kWideTextColumns = 132;
constexpr std::uint16_t kGraphicsCharacterTableVector = 0x43 * 4;  // 0000:010C
constexpr std::uint8_t kWriteMode2ReadMode1 = 0x0A;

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
// then its 0 bits in the background, each after a read that loads the latches.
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

  auto cell = static_cast<std::uint16_t>(r0 * height * columns + c0);
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    auto glyphAt = static_cast<std::uint16_t>(fontOffset + code * height);
    std::uint16_t at = cell;
    for (int i = 0; i < height; ++i) {
      const std::uint8_t glyph = machine.Read8(fontSegment, glyphAt);
      machine.Out(vga::kGraphicsData, glyph);
      static_cast<void>(machine.Read8(pc::kGraphicsSegment, at));
      machine.Write8(pc::kGraphicsSegment, at, foreground);
      machine.Out(vga::kGraphicsData, static_cast<std::uint8_t>(~glyph));
      static_cast<void>(machine.Read8(pc::kGraphicsSegment, at));
      machine.Write8(pc::kGraphicsSegment, at, background);
      glyphAt = static_cast<std::uint16_t>(glyphAt + 1);
      at = static_cast<std::uint16_t>(at + columns);
    }
    cell = static_cast<std::uint16_t>(cell + 1);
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
