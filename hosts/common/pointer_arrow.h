#pragma once
// The mouse driver's pointer as every host draws it: the classic arrow, its
// hot spot at its tip (the top-left pixel), a black outline round a white inside.
#include <cstdint>

namespace kestran::common {

inline constexpr int kPointerWidth = 11;
inline constexpr int kPointerHeight = 17;

enum class ArrowSpot { Clear, Outline, Inside };

// Pixel (x, y) of the arrow, from its tip; Clear outside it.
ArrowSpot ArrowSpotAt(int x, int y);

// Row `line` of the arrow (0 at the tip) drawn as palette indices (0 the
// outline, 15 the inside) into a row of `width` indices, the tip at column
// `tipX`, clipped at both ends.
void DrawArrowRow(std::uint8_t* row, int width, int line, int tipX);

}  // namespace kestran::common
