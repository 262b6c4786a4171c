#include "tools/kestran_menu/tile_picture.h"

#include <algorithm>
#include <cstddef>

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
      const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
      for (int plane = 0; plane < 4; ++plane) {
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

RgbPicture ScaleToTile(const RgbPicture& picture) {
  RgbPicture scaled{kSide, kSide, std::vector<Rgb>(static_cast<std::size_t>(kSide * kSide))};
  const double stepX = static_cast<double>(picture.width) / kSide;
  const double stepY = static_cast<double>(picture.height) / kSide;
  for (int ty = 0; ty < kSide; ++ty) {
    for (int tx = 0; tx < kSide; ++tx) {
      // The source rectangle [x0, x1) x [y0, y1) that this pixel covers.
      const double x0 = tx * stepX;
      const double x1 = x0 + stepX;
      const double y0 = ty * stepY;
      const double y1 = y0 + stepY;
      double sum[3] = {0, 0, 0};
      double area = 0;
      for (int sy = static_cast<int>(y0); sy < std::min(picture.height, static_cast<int>(y1 + 0.999999)); ++sy) {
        const double coverY = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        if (coverY <= 0) continue;
        for (int sx = static_cast<int>(x0); sx < std::min(picture.width, static_cast<int>(x1 + 0.999999)); ++sx) {
          const double coverX = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
          if (coverX <= 0) continue;
          const double weight = coverX * coverY;
          const Rgb& p = picture.pixels[static_cast<std::size_t>(sy * picture.width + sx)];
          sum[0] += p.red * weight;
          sum[1] += p.green * weight;
          sum[2] += p.blue * weight;
          area += weight;
        }
      }
      auto channel = [area](double total) {
        return static_cast<std::uint8_t>(std::clamp(area > 0 ? total / area + 0.5 : 0.0, 0.0, 255.0));
      };
      scaled.pixels[static_cast<std::size_t>(ty * kSide + tx)] = {channel(sum[0]), channel(sum[1]), channel(sum[2])};
    }
  }
  return scaled;
}

std::string TileFromPng(const std::string& path, Dither dither, TileImage& tile, bool& scaled) {
  RgbPicture picture;
  if (std::string reason = ReadPng(path, picture); !reason.empty()) return reason;
  scaled = picture.width != kSide || picture.height != kSide;
  if (scaled) picture = ScaleToTile(picture);
  const std::vector<std::uint8_t> indices = Quantize(picture.pixels, kSide, kSide, dither);
  TilePixels pixels{};
  std::copy(indices.begin(), indices.end(), pixels.begin());
  tile = EncodeTile(pixels);
  return {};
}

}  // namespace kestran::menu
