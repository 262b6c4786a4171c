#pragma once
// Stored 32x32 images and the pictures they are made from.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/types.h"
#include "tools/kestran_menu/palette.h"
#include "tools/kestran_menu/png_image.h"

namespace kestran::menu {

// Palette numbers of a 32x32 image, row by row.
using TilePixels = std::array<std::uint8_t, TileImage::kSide * TileImage::kSide>;

// The planar stored form, with its 32x32 header.
TileImage EncodeTile(const TilePixels& pixels);
// The pixels of a stored image's planes (the header is not looked at).
TilePixels DecodeTile(const TileImage& image);
// Whether the header describes the 32x32 image that its planes hold.
bool HasTileHeader(const TileImage& image);

// A picture of any size stretched to 32x32 by averaging the area each
// pixel covers (or repeating pixels when it is smaller).
RgbPicture ScaleToTile(const RgbPicture& picture);

// Reads a PNG and makes it a tile. A picture that is not 32x32 is scaled and
// `scaled` set. Returns an empty string on success, else the reason.
std::string TileFromPng(const std::string& path, Dither dither, TileImage& tile, bool& scaled);

// The stored image's pixels as a 16-colour PNG, its bytes in `png`; or
// written to `path`. Both return an empty string on success, else the reason.
std::string EncodeTilePng(const TileImage& tile, std::string& png);
std::string WriteTilePng(const std::string& path, const TileImage& tile);

}  // namespace kestran::menu
