/*
 * Builds the picture from filled rectangles of palette indices laid over one another, so the order
 * of the calls decides what shows.
 */
#include "hosts/common/emblem.h"

namespace kestran::common {

namespace {
enum Colour : std::uint8_t { kBlack = 0, kBlue = 1, kRed = 4, kLightGrey = 7, kLightCyan = 11, kYellow = 14, kWhite = 15 };

// Both corners are included and nothing is clipped, so coordinates must stay within 0..31.
void Fill(std::array<std::uint8_t, kEmblemSize * kEmblemSize>& pixels, int x1, int y1, int x2, int y2,
          std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) pixels[static_cast<std::size_t>(y * kEmblemSize + x)] = colour;
  }
}
}  // namespace

std::array<std::uint8_t, kEmblemSize * kEmblemSize> EmblemPixels() {
  std::array<std::uint8_t, kEmblemSize * kEmblemSize> pixels{};
  Fill(pixels, 0, 0, 31, 31, kRed);
  Fill(pixels, 0, 0, 31, 4, kBlue);
  Fill(pixels, 0, 0, 4, 4, kLightGrey);
  Fill(pixels, 0, 28, 31, 31, kBlue);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Columns start at 3, 13 and 23; the last bar ends at 23 + 6 = 29, inside the picture.
      const int x = 3 + column * 10;
      const int y = 7 + row * 10;
      const bool chosen = row == 0 && column == 0;
      Fill(pixels, x, y, x + 5, y + 5, chosen ? kYellow : kLightCyan);
      Fill(pixels, x - 1, y + 7, x + 6, y + 8, chosen ? kWhite : kBlack);
    }
  }
  return pixels;
}

}  // namespace kestran::common
