#pragma once
// Planar bytes to palette indices: for each byte column of the four planes,
// eight pixels, the leftmost from bit 7, plane n giving bit n of the index.
// The portable loop is always built; where this build and the processor have
// a vector unit (SSSE3, AVX2 or AVX-512 on x86-64, NEON on 64-bit ARM) there are
// faster ways to the same bytes. ExpandPlanarRow (screen_output.h) takes the
// fastest the processor runs.
#include <cstdint>
#include <span>

namespace kestran::pc {

using PlanarRowExpander = void (*)(const std::uint8_t* plane0, const std::uint8_t* plane1,
                                   const std::uint8_t* plane2, const std::uint8_t* plane3, int bytes,
                                   std::uint8_t* out);

struct PlanarRowWay {
  const char* name;
  PlanarRowExpander expand;
};

// The ways this processor runs, the portable one first and the fastest last.
std::span<const PlanarRowWay> PlanarRowWays();

}  // namespace kestran::pc
