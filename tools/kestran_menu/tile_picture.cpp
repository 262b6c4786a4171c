/*
 * Converts 32x32 images between one palette number a pixel and the stored form, where each row
 * holds four bit planes one after another. EncodeTile and DecodeTile undo each other for numbers 0
 * to 15. A picture file passes through loading and fitting, then quantizing, then encoding.
 */
#include "tools/kestran_menu/tile_picture.h"

#include <algorithm>
#include <cstddef>

#include "tools/kestran_menu/picture_file.h"

namespace kestran::menu {

namespace {
constexpr int kSide = TileImage::kSide;
}

TileImage EncodeTile(const TilePixels& pixels) {
  TileImage image;
  image.bytes[0] = kSide;
  image.bytes[2] = kSide;
  for (int y = 0; y < kSide; ++y) {
    std::uint8_t* row = image.Row(y);
    for (int x = 0; x < kSide; ++x) {
      const std::uint8_t colour = pixels[static_cast<std::size_t>(y * kSide + x)];
      // The leftmost pixel is the highest bit: x = 10 is mask 0x20 in byte 1 of the plane's row.
      const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
      for (int plane = 0; plane < 4; ++plane) {
        // Bits are only set, never cleared, so the planes must start at zero. Colour 5 marks
        // planes 0 and 2.
        if (((colour >> plane) & 1) != 0) row[plane * TileImage::kPlaneRowBytes + x / 8] |= bit;
      }
    }
  }
  return image;
}

TilePixels DecodeTile(const TileImage& image) {
  TilePixels pixels{};
  for (int y = 0; y < kSide; ++y) {
    const std::uint8_t* row = image.Row(y);
    for (int x = 0; x < kSide; ++x) {
      int colour = 0;
      for (int plane = 0; plane < 4; ++plane) {
        colour |= ((row[plane * TileImage::kPlaneRowBytes + x / 8] >> (7 - x % 8)) & 1) << plane;
      }
      pixels[static_cast<std::size_t>(y * kSide + x)] = static_cast<std::uint8_t>(colour);
    }
  }
  return pixels;
}

bool HasTileHeader(const TileImage& image) { return image.Width() == kSide && image.Height() == kSide; }

TileImage TileFromColours(const RgbPicture& picture, Dither dither) {
  // The picture must already be 32x32, as the copy below is bounded only by the number of indices.
  const std::vector<std::uint8_t> indices = Quantize(picture.pixels, kSide, kSide, dither);
  TilePixels pixels{};
  std::copy(indices.begin(), indices.end(), pixels.begin());
  return EncodeTile(pixels);
}

std::string TileFromPicture(const std::string& path, Dither dither, Fit fit, TileImage& tile, bool& scaled) {
  RgbPicture picture;
  // On failure the reason is returned before `tile` is touched.
  if (std::string reason = LoadTilePicture(path, fit, picture, scaled); !reason.empty()) return reason;
  tile = TileFromColours(picture, dither);
  return {};
}

}  // namespace kestran::menu
