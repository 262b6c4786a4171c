#pragma once
// The ten patterns in which the wallpaper tile is laid over the desktop area:
// a grid of 20 columns by 14 rows of 32x32 places below the title bar. Each
// pattern puts the tile at every place exactly once, in its own order, with
// no pause between the puts.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

inline constexpr int kWallpaperColumns = 20;
inline constexpr int kWallpaperRows = 14;
inline constexpr int kPatternCount = 10;

// One place of the desktop's grid: column 0..19 from the left, row 0..13 from the top.
struct GridPlace {
  int column = 0;
  int row = 0;
};

// Where the tile at a grid place has its top-left pixel.
inline std::int16_t PlaceLeft(GridPlace place) { return static_cast<std::int16_t>(32 * place.column); }
inline std::int16_t PlaceTop(GridPlace place) { return static_cast<std::int16_t>(16 + 32 * place.row); }

// Lays wallpaperTile at all 280 places in pattern `pattern` (1..10); any
// other number lays nothing.
void LayWallpaperPattern(ShellState& state, int pattern);

}  // namespace kestran
