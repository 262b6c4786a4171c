#pragma once
// Palette indices to 32-bit pixels through the sixteen colours, a run of
// pixels at a time; only an index's low four bits count.
#include <array>
#include <cstdint>

namespace kestran::common {

struct PaletteTable {
  explicit PaletteTable(const std::array<std::uint32_t, 16>& colours = {});

  std::array<std::uint32_t, 16> colours{};
  // Two pixels side by side for each pair of colours (the left one in the low four bits).
  std::array<std::uint64_t, 256> pairs{};
};

// Writes `count` pixels of 4 bytes each at `out`, which need not be aligned.
void PaintPaletteRow(const PaletteTable& table, const std::uint8_t* indices, int count, std::uint8_t* out);

}  // namespace kestran::common
