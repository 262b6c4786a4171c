/*
 * Keeps the pointer's shape as text and draws it one line at a time into a row of palette indices,
 * through the same look-up that answers for a single spot.
 */
#include "hosts/common/pointer_arrow.h"

#include <iterator>
#include <string_view>

namespace kestran::common {

namespace {
// '#' the outline, '.' the inside, ' ' the screen shows through.
constexpr std::string_view kArrow[] = {
    "#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
    "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
    "#.# #..#   ", "##  #..#   ", "#    #..#  ", "     #..#  ", "      ##   ",
};
static_assert(std::size(kArrow) == kPointerHeight);
// Checks the first line only; every other line must be as wide, since the look-up's bounds come
// from kPointerWidth.
static_assert(kArrow[0].size() == kPointerWidth);
constexpr std::uint8_t kOutline = 0;
constexpr std::uint8_t kInside = 15;
}  // namespace

ArrowSpot ArrowSpotAt(int x, int y) {
  if (x < 0 || x >= kPointerWidth || y < 0 || y >= kPointerHeight) return ArrowSpot::Clear;
  switch (kArrow[y][static_cast<std::size_t>(x)]) {
    case '#': return ArrowSpot::Outline;
    case '.': return ArrowSpot::Inside;
    default: return ArrowSpot::Clear;
  }
}

void DrawArrowRow(std::uint8_t* row, int width, int line, int tipX) {
  for (int column = 0; column < kPointerWidth; ++column) {
    const int x = tipX + column;
    // Clips at both sides: with width 640 and tipX 635 only columns 0 to 4 are drawn, with tipX -3
    // those from 3 on.
    if (x < 0 || x >= width) continue;
    const ArrowSpot spot = ArrowSpotAt(column, line);
    if (spot != ArrowSpot::Clear) row[x] = spot == ArrowSpot::Outline ? kOutline : kInside;
  }
}

}  // namespace kestran::common
