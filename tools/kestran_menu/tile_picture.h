#pragma once
// Stored 32x32 images and the pictures they are made from.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/types.h"
#include "tools/kestran_menu/palette.h"
#include "tools/kestran_menu/picture_file.h"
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

// A 32x32 picture brought to the 16 colours as `dither` says.
TileImage TileFromColours(const RgbPicture& picture, Dither dither);

// Reads a picture of any format gdk-pixbuf reads and makes it a tile (fit
// says how one that is not square fills it). `scaled` tells whether it was
// not 32x32. Returns an empty string on success, else the reason.
std::string TileFromPicture(const std::string& path, Dither dither, Fit fit, TileImage& tile, bool& scaled);

// The stored image's pixels as a 16-colour PNG, its bytes in `png`; or
// written to `path`. Both return an empty string on success, else the reason.
std::string EncodeTilePng(const TileImage& tile, std::string& png);
std::string WriteTilePng(const std::string& path, const TileImage& tile);

}  // namespace kestran::menu
