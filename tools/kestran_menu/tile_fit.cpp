// Pictures scaled into the 32x32 tile: apart from their reading, so that a
// build without gdk-pixbuf (the web page's builder, whose pictures the
// browser decodes) fits them the same way.
#include <algorithm>
#include <cmath>

#include "state/types.h"
#include "tools/kestran_menu/picture_file.h"

namespace kestran::menu {

namespace {
constexpr int kSide = TileImage::kSide;
}

// The match is exact and case-sensitive; an unknown name returns false and leaves `fit` as it was.
bool ParseFit(std::string_view name, Fit& fit) {
  if (name == "contain") fit = Fit::Contain;
  else if (name == "fill") fit = Fit::Fill;
  else return false;
  return true;
}

// Each target pixel is the average of the source rectangle beneath it, weighted by overlap, so one
// loop serves both shrinking and enlarging. Width and height must be at least 1, since both are
// divisors.
RgbPicture ScaleArea(const RgbPicture& picture, int width, int height) {
  RgbPicture scaled{width, height, std::vector<Rgb>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
  const double stepX = static_cast<double>(picture.width) / width;
  const double stepY = static_cast<double>(picture.height) / height;
  for (int ty = 0; ty < height; ++ty) {
    for (int tx = 0; tx < width; ++tx) {
      // The source rectangle [x0, x1) x [y0, y1) that this pixel covers.
      const double x0 = tx * stepX;
      const double x1 = x0 + stepX;
      const double y0 = ty * stepY;
      const double y1 = y0 + stepY;
      double sum[3] = {0, 0, 0};
      double area = 0;
      // Adding 0.999999 before truncating rounds a fractional end up but keeps a whole one. From
      // 48 rows to 32, target row 1 covers 1.5 to 3.0: source row 1 counts half, row 2 fully. The
      // min keeps rounding error from reading past the last row.
      for (int sy = static_cast<int>(y0); sy < std::min(picture.height, static_cast<int>(y1 + 0.999999)); ++sy) {
        const double coverY = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        if (coverY <= 0) continue;
        for (int sx = static_cast<int>(x0); sx < std::min(picture.width, static_cast<int>(x1 + 0.999999)); ++sx) {
          const double coverX = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
          if (coverX <= 0) continue;
          const double weight = coverX * coverY;
          const Rgb& p = picture.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(picture.width) +
                                        static_cast<std::size_t>(sx)];
          sum[0] += p.red * weight;
          sum[1] += p.green * weight;
          sum[2] += p.blue * weight;
          area += weight;
        }
      }
      // The cast truncates, so 0.5 is added first to round to nearest: 127.5 becomes 128.
      auto channel = [area](double total) {
        return static_cast<std::uint8_t>(std::clamp(area > 0 ? total / area + 0.5 : 0.0, 0.0, 255.0));
      };
      scaled.pixels[static_cast<std::size_t>(ty * width + tx)] = {channel(sum[0]), channel(sum[1]), channel(sum[2])};
    }
  }
  return scaled;
}

RgbPicture FitToTile(const RgbPicture& picture, Fit fit) {
  if (picture.width == kSide && picture.height == kSide) return picture;
  if (fit == Fit::Fill || picture.width == picture.height) return ScaleArea(picture, kSide, kSide);
  // The smaller ratio lets the longer side fill the tile without the other overflowing: 64x16
  // gives 0.5, hence 32x8 placed at top 12.
  const double scale = std::min(static_cast<double>(kSide) / picture.width, static_cast<double>(kSide) / picture.height);
  // A very thin picture would round to nothing, so one pixel is kept: 200x1 scales by 0.16, and
  // its height of 0 becomes 1.
  const int width = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, kSide);
  const int height = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, kSide);
  const RgbPicture inner = ScaleArea(picture, width, height);
  RgbPicture tile{kSide, kSide, std::vector<Rgb>(static_cast<std::size_t>(kSide * kSide))};
  // An odd remainder leaves the extra column on the right, or the extra row at the bottom.
  const int left = (kSide - width) / 2;
  const int top = (kSide - height) / 2;
  for (int y = 0; y < height; ++y) {
    std::copy_n(inner.pixels.begin() + y * width, width, tile.pixels.begin() + (top + y) * kSide + left);
  }
  return tile;
}

}  // namespace kestran::menu
