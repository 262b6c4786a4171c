#pragma once
// The sixteen colours of the 640x480 16-colour mode as 8-bit RGB, and the
// rules that turn any colour into one of them.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestran::menu {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Palette index 0..15 -> colour, as the VGA's default palette shows it.
extern const std::array<Rgb, 16> kPalette;

// The palette colour at the smallest squared RGB distance; on a tie the
// lower palette number.
std::uint8_t NearestColour(Rgb colour);

enum class Dither { None, Ordered, Diffusion, Icon };
// "none", "ordered", "diffusion" or "icon"; false for anything else.
bool ParseDither(std::string_view name, Dither& dither);

// width x height colours, row by row -> palette numbers. None maps each pixel
// to its nearest colour; Ordered adds a 4x4 Bayer threshold first; Diffusion
// spreads each pixel's error to its neighbours (Floyd-Steinberg). Icon is
// made for drawn icons: flat areas and colours near a palette colour take
// their nearest colour, and only the rest (gradients, photographs) spread
// part of their error, so that flat greys stay free of noise.
std::vector<std::uint8_t> Quantize(const std::vector<Rgb>& pixels, int width, int height, Dither dither);

}  // namespace kestran::menu
