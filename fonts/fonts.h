#pragma once
// The fonts of the virtual PC, generated at build time from console-data.
#include <cstdint>

namespace kestran::fonts {

// 256 glyphs of code page 437, 16 rows each, top row first, bit 7 leftmost.
inline constexpr int kCellFontHeight = 16;
extern const std::uint8_t kCellFont8x16[256 * 16];

// The system ROM's 8x8 font for codes 0..127, 8 rows each.
extern const std::uint8_t kRomFont8x8[128 * 8];

}  // namespace kestran::fonts
