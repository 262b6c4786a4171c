#pragma once
// Pictures of every format gdk-pixbuf reads (PNG, JPEG, GIF, SVG through
// librsvg, XPM, ICO, BMP, TIFF, ...), made 32x32 over black for a tile.
// LoadTilePicture is picture_file.cpp's (the web page's builder has its own,
// over the pictures the browser decoded); the fitting is tile_fit.cpp's.
#include <string>

#include "tools/kestran_menu/png_image.h"

namespace kestran::menu {

// How a picture that is not square fills the 32x32 tile: Contain keeps its
// aspect and centres it on black, Fill stretches it to the whole tile.
enum class Fit { Contain, Fill };
// "contain" or "fill"; false for anything else.
bool ParseFit(std::string_view name, Fit& fit);

// No picture file is larger, and no picture has more pixels on a side:
// beyond them it is refused before it is decoded.
inline constexpr std::size_t kLargestPictureFile = 32u << 20;
inline constexpr int kLargestPictureSide = 16384;

// The picture at `path` laid over black, scaled to 32x32 as `fit` says.
// `scaled` tells whether it was not 32x32 already. Returns an empty string
// on success, else the reason (without the path).
std::string LoadTilePicture(const std::string& path, Fit fit, RgbPicture& tile, bool& scaled);

// A picture of any size scaled to width x height by averaging the area each
// pixel covers (or repeating pixels when it is smaller).
RgbPicture ScaleArea(const RgbPicture& picture, int width, int height);

// The picture scaled into 32x32: stretched (Fill), or with its aspect kept
// and centred on black (Contain).
RgbPicture FitToTile(const RgbPicture& picture, Fit fit);

}  // namespace kestran::menu
