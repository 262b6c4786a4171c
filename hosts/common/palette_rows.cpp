/*
 * Turns palette indices into 4-byte pixels two at a time, through a table built beforehand with
 * both pixels of each colour pair.
 */
#include "hosts/common/palette_rows.h"

#include <bit>
#include <cstring>

namespace kestran::common {

PaletteTable::PaletteTable(const std::array<std::uint32_t, 16>& colours16) : colours(colours16) {
  // Copied in memory order, so the left pixel comes first on any machine: pair 0x41 holds colour
  // 1, then colour 4.
  for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &colours[pair & 15], 4);
    std::memcpy(bytes + 4, &colours[pair >> 4], 4);
    std::memcpy(&pairs[pair], bytes, 8);
  }
}

void PaintPaletteRow(const PaletteTable& table, const std::uint8_t* indices, int count, std::uint8_t* out) {
  int k = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight indices a step: their low nibbles joined in pairs, each pair one look-up.
    for (; k + 8 <= count; k += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, indices + k, 8);
      eight &= 0x0F0F0F0F0F0F0F0Full;
      // Indices 1, 4 load as 0x0401 and become 0x0441, whose low byte 0x41 is the pair.
      eight |= eight >> 4;
      for (int pair = 0; pair < 4; ++pair) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(k + 2 * pair) * 4, &table.pairs[eight >> (16 * pair) & 0xFF], 8);
      }
    }
  }
  for (; k + 1 < count; k += 2) {
    const unsigned pair = (indices[k] & 15u) | (indices[k + 1] & 15u) << 4;
    std::memcpy(out + static_cast<std::ptrdiff_t>(k) * 4, &table.pairs[pair], 8);
  }
  // An odd last pixel is written alone, since a pair would run 4 bytes past the row.
  if (k < count) std::memcpy(out + static_cast<std::ptrdiff_t>(k) * 4, &table.colours[indices[k] & 15], 4);
}

}  // namespace kestran::common
