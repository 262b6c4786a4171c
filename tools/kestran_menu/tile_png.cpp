// A stored image's pixels as a 16-colour PNG (libpng), apart from the
// reading of pictures, so that a build without libpng (the web page's
// builder) can make tiles from pictures the browser decoded.
#include <vector>

#include "tools/kestran_menu/tile_picture.h"

namespace kestran::menu {

namespace {
constexpr int kSide = TileImage::kSide;
}

std::string EncodeTilePng(const TileImage& tile, std::string& png) {
  const TilePixels pixels = DecodeTile(tile);
  return EncodeIndexedPng(kSide, kSide, std::vector<std::uint8_t>(pixels.begin(), pixels.end()), png);
}

std::string WriteTilePng(const std::string& path, const TileImage& tile) {
  const TilePixels pixels = DecodeTile(tile);
  return WriteIndexedPng(path, kSide, kSide, std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
}

}  // namespace kestran::menu
