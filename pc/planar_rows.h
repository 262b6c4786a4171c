#pragma once
// Planar bytes to palette indices: for each byte column of the four planes,
// eight pixels, the leftmost from bit 7, plane n giving bit n of the index.
#include <cstdint>

namespace kestran::pc {

// Writes 8 * `bytes` palette indices at `out`.
void ExpandPlanarRow(const std::uint8_t* plane0, const std::uint8_t* plane1, const std::uint8_t* plane2,
                     const std::uint8_t* plane3, int bytes, std::uint8_t* out);

}  // namespace kestran::pc
