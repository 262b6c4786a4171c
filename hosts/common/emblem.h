#pragma once
// Kestran's emblem, 32x32 pixels in the sixteen VGA colours: a small
// desktop, a title bar over icons. The desktop entry's icon is drawn from it
// and the window host gives it to its window.
#include <array>
#include <cstdint>

namespace kestran::common {

inline constexpr int kEmblemSize = 32;

// Palette indices, row by row from the top.
std::array<std::uint8_t, kEmblemSize * kEmblemSize> EmblemPixels();

}  // namespace kestran::common
