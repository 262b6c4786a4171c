#pragma once
// Reading any PNG as RGB pixels and writing palette-index pictures as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kestran_menu/palette.h"

namespace kestran::menu {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
};

// Any colour type and depth; transparent pixels are laid over black, as the
// shell puts an icon over whatever lies beneath with every pixel replaced.
// Returns an empty string on success, else the reason.
std::string ReadPng(const std::string& path, RgbPicture& picture);

// Palette numbers 0..15, row by row, as a PNG with the 16-colour palette:
// its bytes in `png`. Returns an empty string on success, else the reason.
std::string EncodeIndexedPng(int width, int height, const std::vector<std::uint8_t>& pixels, std::string& png);

// The same written to `path` (whole or not at all; the reason is "PATH: why").
std::string WriteIndexedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels);

// A true-colour picture, for pictures made elsewhere than this tool.
std::string WriteRgbPng(const std::string& path, const RgbPicture& picture);

}  // namespace kestran::menu
