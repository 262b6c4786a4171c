#pragma once
// Palette indices to 32-bit pixels through the sixteen colours, a run of
// pixels at a time; only an index's low four bits count. The portable loop is
// always built; where this build and the processor have a vector unit (SSSE3
// or AVX2 on x86-64, NEON on 64-bit ARM) there are faster ways to the same
// bytes. (A 512-bit look-up of the sixteen pixels was slower than AVX2 here:
// the stores bound it.)
#include <array>
#include <cstdint>
#include <span>

namespace kestran::sdl {

// The sixteen 32-bit pixels in the forms the ways look them up in.
struct PaletteTable {
  explicit PaletteTable(const std::array<std::uint32_t, 16>& colours = {});

  std::array<std::uint32_t, 16> colours{};
  // Two pixels side by side for each pair of colours (the left one in the low four bits).
  std::array<std::uint64_t, 256> pairs{};
  // Byte n (in memory) of each colour's pixel: the vector units' 16-entry tables.
  alignas(16) std::array<std::array<std::uint8_t, 16>, 4> channels{};
};

// Writes `count` pixels of 4 bytes each at `out`, which need not be aligned.
using PaletteRowPainter = void (*)(const PaletteTable& table, const std::uint8_t* indices, int count,
                                   std::uint8_t* out);

struct PaletteRowWay {
  const char* name;
  PaletteRowPainter paint;
};

// The ways this processor runs, the portable one first and the fastest last.
std::span<const PaletteRowWay> PaletteRowWays();

// The fastest of them.
void PaintPaletteRow(const PaletteTable& table, const std::uint8_t* indices, int count, std::uint8_t* out);

}  // namespace kestran::sdl
