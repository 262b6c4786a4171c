#include "hosts/common/picture_fit.h"

#include <algorithm>

namespace kestran::common {

namespace {

// A whole scale is kept when its picture is at least this share of the exact fit's height.
constexpr std::int64_t kWholeShareNumerator = 4;
constexpr std::int64_t kWholeShareDenominator = 5;

PictureFit Centred(int width, int height, int roomWidth, int roomHeight) {
  return {std::max(0, (roomWidth - width) / 2), std::max(0, (roomHeight - height) / 2), width, height};
}

// The first of `shown` device pixels that show source pixel `index` of `source`:
// the first whose centre lies at or past the source pixel's left edge,
// ceil((index * shown - source / 2) / source), never below 0.
int BlockStart(int source, int shown, int index) {
  const std::int64_t start = (std::int64_t{index} * shown + source / 2 - 1) / source;
  return static_cast<int>(start);
}

// The source pixel under the centre of device pixel `device` (0..shown - 1).
int SourceOf(int source, int shown, std::int64_t device) {
  const std::int64_t at = std::clamp<std::int64_t>(device, 0, shown - 1);
  return static_cast<int>(std::min<std::int64_t>((2 * at + 1) * source / (2 * std::int64_t{shown}), source - 1));
}

}  // namespace

int LargestWholeScale(int roomWidth, int roomHeight) {
  return std::max(0, std::min(roomWidth / kPictureWidth, roomHeight / kPictureHeight));
}

PictureFit PictureAtScale(int scale, int roomWidth, int roomHeight) {
  const int whole = std::max(1, scale);
  return Centred(kPictureWidth * whole, kPictureHeight * whole, roomWidth, roomHeight);
}

PictureFit FitPicture(int roomWidth, int roomHeight) {
  const int scale = LargestWholeScale(roomWidth, roomHeight);
  if (scale == 0) return PictureAtScale(1, roomWidth, roomHeight);
  // The largest 4:3 picture: the room's height where the room is wider than
  // 4:3, else its width; the other side rounded to the nearest pixel, so
  // that a room made to an exact fit (a window) is its own exact fit.
  const std::int64_t width = roomWidth;
  const std::int64_t height = roomHeight;
  const bool wide = width * 3 >= height * 4;
  const int exactWidth = wide ? static_cast<int>(std::min(width, (8 * height + 3) / 6)) : roomWidth;
  const int exactHeight = wide ? roomHeight : static_cast<int>(std::min(height, (3 * width + 2) / 4));
  if (std::int64_t{scale} * kPictureHeight * kWholeShareDenominator >=
      std::int64_t{exactHeight} * kWholeShareNumerator) {
    return PictureAtScale(scale, roomWidth, roomHeight);
  }
  return Centred(exactWidth, exactHeight, roomWidth, roomHeight);
}

int WholeScaleOf(const PictureFit& fit) {
  const int scale = fit.width / kPictureWidth;
  return fit.width == scale * kPictureWidth && fit.height == scale * kPictureHeight ? scale : 0;
}

int PictureColumnStart(const PictureFit& fit, int x) {
  return fit.left + BlockStart(kPictureWidth, fit.width, std::clamp(x, 0, kPictureWidth));
}

int PictureRowStart(const PictureFit& fit, int y) {
  return fit.top + BlockStart(kPictureHeight, fit.height, std::clamp(y, 0, kPictureHeight));
}

PicturePixel PicturePixelAt(const PictureFit& fit, std::int64_t deviceX, std::int64_t deviceY) {
  return {SourceOf(kPictureWidth, fit.width, deviceX - fit.left), SourceOf(kPictureHeight, fit.height, deviceY - fit.top)};
}

}  // namespace kestran::common
