/*
 * Turns RGB pixels into palette numbers 0 to 15. Every mode of Quantize ends in the same
 * nearest-colour search over kPalette: None searches for the pixel itself, Ordered for the pixel
 * plus an offset set by its position, and the two diffusion modes for the pixel plus error left by
 * pixels done before it. Icon also looks at the untouched source pixels to decide which of them
 * take no part in the diffusion. Nothing is kept between calls.
 */
#include "tools/kestran_menu/palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>

namespace kestran::menu {

const std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

namespace {

int Square(int value) { return value * value; }

// Takes ints rather than an Rgb because Ordered passes values outside 0..255. The strict < below
// keeps the lower number on a tie: (0, 0, 85) is equally far from black and from blue 170, and
// gives 0.
std::uint8_t NearestOf(int red, int green, int blue) {
  std::uint8_t best = 0;
  int bestDistance = -1;
  for (std::size_t index = 0; index < kPalette.size(); ++index) {
    const Rgb& entry = kPalette[index];
    const int distance = Square(red - entry.red) + Square(green - entry.green) + Square(blue - entry.blue);
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(index);
    }
  }
  return best;
}

// Thresholds 0..15 of a 4x4 Bayer matrix.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// The palette's steps are 0x55 apart, so the threshold spans one step.
constexpr int kOrderedSpread = 0x55;

// The icon mode's measures, chosen on the Adwaita theme's icons: a pixel
// whose 3x3 neighbourhood differs by at most kFlatSpread in any channel is
// flat; one within kNearDistance (RGB distance) of a palette colour is near
// it; the others pass on kSpreadShare/16 of their error.
constexpr int kFlatSpread = 3;
// Compared squared, so the limit in use is 576.
constexpr int kNearDistance = 24;
constexpr int kSpreadShare = 12;

// Compares each neighbour with the centre, not with one another: 97, 100, 103 is flat around 100.
// Neighbours outside the picture are skipped, so edges and corners are judged on fewer pixels.
bool IsFlat(const std::vector<Rgb>& pixels, int width, int height, int x, int y) {
  const Rgb& centre = pixels[static_cast<std::size_t>(y * width + x)];
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx;
      const int ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      const Rgb& other = pixels[static_cast<std::size_t>(ny * width + nx)];
      if (std::abs(other.red - centre.red) > kFlatSpread || std::abs(other.green - centre.green) > kFlatSpread ||
          std::abs(other.blue - centre.blue) > kFlatSpread) {
        return false;
      }
    }
  }
  return true;
}

int DistanceSquared(int red, int green, int blue, const Rgb& entry) {
  return Square(red - entry.red) + Square(green - entry.green) + Square(blue - entry.blue);
}

}  // namespace

std::uint8_t NearestColour(Rgb colour) { return NearestOf(colour.red, colour.green, colour.blue); }

// On false `dither` keeps the value it had; RunPaperBuild relies on that for its default.
bool ParseDither(std::string_view name, Dither& dither) {
  if (name == "none") {
    dither = Dither::None;
  } else if (name == "ordered") {
    dither = Dither::Ordered;
  } else if (name == "diffusion") {
    dither = Dither::Diffusion;
  } else if (name == "icon") {
    dither = Dither::Icon;
  } else {
    return false;
  }
  return true;
}

// `pixels` must hold at least width * height entries; the size is not checked here.
std::vector<std::uint8_t> Quantize(const std::vector<Rgb>& pixels, int width, int height, Dither dither) {
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> result(count);
  if (dither == Dither::None) {
    for (std::size_t i = 0; i < count; ++i) result[i] = NearestColour(pixels[i]);
    return result;
  }
  if (dither == Dither::Ordered) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto i = static_cast<std::size_t>(y * width + x);
        // Runs from -39 (threshold 0) to 39 (threshold 15), the same for all three channels. Grey
        // 128 thus becomes 89 or 167 at the extremes, giving dark grey 8 or light grey 7.
        const int offset = (kBayer[y % 4][x % 4] * 2 - 15) * kOrderedSpread / 32;
        const Rgb& p = pixels[i];
        result[i] = NearestOf(p.red + offset, p.green + offset, p.blue + offset);
      }
    }
    return result;
  }
  const bool icon = dither == Dither::Icon;
  // Error diffusion over a working copy with room for the spread error.
  std::vector<std::array<int, 3>> work(count);
  for (std::size_t i = 0; i < count; ++i) work[i] = {pixels[i].red, pixels[i].green, pixels[i].blue};
  // Shares that fall off the left, right or bottom edge are dropped. Division truncates towards
  // zero, so an error of 10 passes on 4, 1, 3 and 0.
  auto spread = [&](int x, int y, const std::array<int, 3>& error, int weight) {
    if (x < 0 || x >= width || y >= height) return;
    auto& target = work[static_cast<std::size_t>(y * width + x)];
    for (std::size_t c = 0; c < 3; ++c) target[c] += error[c] * weight / 16;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto i = static_cast<std::size_t>(y * width + x);
      if (icon) {
        // Flat or near: the nearest colour, and the error that came here
        // goes no further.
        const Rgb& p = pixels[i];
        const std::uint8_t nearest = NearestColour(p);
        // Judged on the source pixels, not on `work`, so error arriving from neighbours cannot
        // change which pixels count as flat or near.
        if (IsFlat(pixels, width, height, x, y) ||
            DistanceSquared(p.red, p.green, p.blue, kPalette[nearest]) <= kNearDistance * kNearDistance) {
          result[i] = nearest;
          continue;
        }
      }
      std::array<int, 3> wanted = work[i];
      // Without the clamp, error beyond what any palette colour can repay would build up and smear
      // across later pixels.
      for (int& component : wanted) component = std::clamp(component, 0, 255);
      const std::uint8_t chosen = NearestOf(wanted[0], wanted[1], wanted[2]);
      result[i] = chosen;
      const Rgb& got = kPalette[chosen];
      std::array<int, 3> error = {wanted[0] - got.red, wanted[1] - got.green, wanted[2] - got.blue};
      if (icon) {
        // An error of -42 becomes -31 before it is shared out.
        for (int& component : error) component = component * kSpreadShare / 16;
      }
      // The weights add up to 16. All four targets come later in the scan, so no finished pixel is
      // altered.
      spread(x + 1, y, error, 7);
      spread(x - 1, y + 1, error, 3);
      spread(x, y + 1, error, 5);
      spread(x + 1, y + 1, error, 1);
    }
  }
  return result;
}

}  // namespace kestran::menu
