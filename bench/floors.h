#pragma once
// The floors the drawing figures are measured against: plain loops over four
// plane arrays doing the same stores as the drawing procedure, with nothing
// of the virtual PC between them. A figure's ratio to its floor holds on a
// slow board as on a fast machine.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "state/types.h"

namespace kestran::bench {

inline constexpr int kRowBytes = 80;

struct Planes {
  std::array<std::array<std::uint8_t, 65536>, 4> plane{};
  std::uint8_t* at(int p, int offset) { return plane[static_cast<std::size_t>(p)].data() + offset; }
};

// The 4-byte row stores of an aligned 32x32 put.
inline void StoreTileAligned(Planes& planes, int x, int y, const TileImage& image) {
  for (int p = 0; p < 4; ++p) {
    for (int row = 0; row < TileImage::kSide; ++row) {
      std::memcpy(planes.at(p, (y + row) * kRowBytes + x / 8), image.Row(row) + p * TileImage::kPlaneRowBytes, 4);
    }
  }
}

// The shifted, masked stores of a put at any x wholly on the screen; Xor
// combines instead of replacing.
inline void StoreTileShifted(Planes& planes, int x, int y, const TileImage& image, bool exclusiveOr) {
  const int shift = x & 7;
  const std::uint64_t imageBits = 0xFFFFFFFFull << (8 - shift);
  for (int p = 0; p < 4; ++p) {
    for (int row = 0; row < TileImage::kSide; ++row) {
      const std::uint8_t* b = image.Row(row) + p * TileImage::kPlaneRowBytes;
      const std::uint64_t bits = (static_cast<std::uint64_t>(b[0]) << 24 | static_cast<std::uint64_t>(b[1]) << 16 |
                                  static_cast<std::uint64_t>(b[2]) << 8 | b[3])
                                 << (8 - shift);
      std::uint8_t* to = planes.at(p, (y + row) * kRowBytes + x / 8);
      for (int k = 0; k < 5; ++k) {
        const auto data = static_cast<std::uint8_t>(bits >> (32 - 8 * k));
        const auto mask = static_cast<std::uint8_t>(imageBits >> (32 - 8 * k));
        to[k] = exclusiveOr ? static_cast<std::uint8_t>(to[k] ^ data)
                            : static_cast<std::uint8_t>((to[k] & ~mask) | (data & mask));
      }
    }
  }
}

// One colour over whole rows of bytes: each plane all ones or all zeros.
inline void StoreRows(Planes& planes, int firstRow, int rows, int colour) {
  for (int p = 0; p < 4; ++p) {
    std::memset(planes.at(p, firstRow * kRowBytes), (colour >> p & 1) != 0 ? 0xFF : 0x00,
                static_cast<std::size_t>(rows * kRowBytes));
  }
}

// The bytes of a box of text cells: `lines` pixel rows of `bytes` bytes from (x, y).
inline void StoreCells(Planes& planes, int x, int y, int bytes, int lines, int colour) {
  for (int p = 0; p < 4; ++p) {
    for (int line = 0; line < lines; ++line) {
      std::memset(planes.at(p, (y + line) * kRowBytes + x / 8), (colour >> p & 1) != 0 ? 0xFF : 0x00,
                  static_cast<std::size_t>(bytes));
    }
  }
}

inline void KeepPlanes(Planes& planes) {
  benchmark::DoNotOptimize(planes.plane.data());
  benchmark::ClobberMemory();
}

}  // namespace kestran::bench
