#include "pc/planar_rows.h"

#include <array>
#include <bit>
#include <cstring>

namespace kestran::pc {

namespace {

// For each plane and byte value, the eight pixels' bytes with the plane's bit
// set where the byte has a one, leftmost pixel first in memory.
using SpreadTables = std::array<std::array<std::uint64_t, 256>, 4>;

constexpr SpreadTables MakeSpreadTables() {
  SpreadTables tables{};
  for (int plane = 0; plane < 4; ++plane) {
    for (int value = 0; value < 256; ++value) {
      // Byte k in memory is pixel k (the web's C++ library has no std::bit_cast).
      std::uint64_t spread = 0;
      for (int k = 0; k < 8; ++k) {
        const auto bit = static_cast<std::uint64_t>((value >> (7 - k) & 1) << plane);
        const int byte = std::endian::native == std::endian::little ? k : 7 - k;
        spread |= bit << (8 * byte);
      }
      tables[static_cast<std::size_t>(plane)][static_cast<std::size_t>(value)] = spread;
    }
  }
  return tables;
}
constexpr SpreadTables kSpread = MakeSpreadTables();

}  // namespace

// One look-up a plane and column, as written: GCC would otherwise turn the
// loop into vector code whose emulated gathers take twice as long.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void ExpandPlanarRow(const std::uint8_t* plane0, const std::uint8_t* plane1, const std::uint8_t* plane2,
                     const std::uint8_t* plane3, int bytes, std::uint8_t* out) {
  for (int i = 0; i < bytes; ++i) {
    const std::uint64_t eight = kSpread[0][plane0[i]] | kSpread[1][plane1[i]] | kSpread[2][plane2[i]] |
                                kSpread[3][plane3[i]];
    std::memcpy(out + static_cast<std::ptrdiff_t>(i) * 8, &eight, 8);
  }
}

}  // namespace kestran::pc
