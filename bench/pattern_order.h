#pragma once
// Where a wallpaper pattern lays its 280 tiles, in its own order, so that a
// floor can make the same stores in the same order (the order decides which
// stores find their cache lines).
#include <vector>

#include "desktop/wallpaper_patterns.h"

namespace kestran::bench {

// The places of pattern 1..10, found by laying a tile whose every byte is
// set over a black screen and seeing which place each put changed.
std::vector<GridPlace> PatternOrder(int pattern);

}  // namespace kestran::bench
