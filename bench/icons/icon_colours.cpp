// How well each of kestran-menu's colour modes keeps drawn icons: the
// Adwaita theme's 48x48 icons (24 of them, spread over the theme's
// alphabet), laid over black and scaled to 32x32 with a Lanczos filter,
// brought to the 16 colours, and compared after a 1.2-pixel Gaussian blur
// (the eye's averaging of neighbours): the root mean square error of the
// channels (0..1). Beside it, the share of flat pixels (a uniform 3x3
// neighbourhood in the source) that differ from their nearest colour: the
// noise that diffusion sprinkles over flat areas.
//
//   build/bench/icon_colours [THEME_DIR [SHEET.png]]
//
// THEME_DIR defaults to /usr/share/icons/Adwaita/48x48/legacy; SHEET.png,
// when given, shows each icon as the source, nearest, diffusion and icon
// modes, twice the size.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tools/kestran_menu/palette.h"
#include "tools/kestran_menu/png_image.h"

namespace {

using kestran::menu::Dither;
using kestran::menu::kPalette;
using kestran::menu::Rgb;
using kestran::menu::RgbPicture;

constexpr int kSide = 32;
constexpr int kIcons = 24;

// A picture stored row by row with three values a pixel: in one 32 wide, At(2, 1, 0) is value (1 *
// 32 + 2) * 3 = 102. At checks no bounds, so callers keep x and y inside. A width of 0 is how
// LoadOverBlack reports failure.
struct Channels {
  int width = 0;
  int height = 0;
  std::vector<double> values;  // r, g, b a pixel, 0..1
  double& At(int x, int y, int c) { return values[static_cast<std::size_t>((y * width + x) * 3 + c)]; }
  double At(int x, int y, int c) const { return values[static_cast<std::size_t>((y * width + x) * 3 + c)]; }
};

// The filter's curve: 1 at the centre, 0 from a distance of 3 on, and negative in places between.
// The centre is answered apart because the formula would divide 0 by 0 there.
double Lanczos(double x) {
  constexpr double a = 3;
  if (x == 0) return 1;
  if (std::abs(x) >= a) return 0;
  const double px = std::numbers::pi * x;
  return a * std::sin(px) * std::sin(px / a) / (px * px);
}

// One direction of a separable Lanczos-3 resampling (filter widened by the
// reduction, as for any down-scaling).
Channels Resample(const Channels& in, int width, int height) {
  Channels out{width, height, std::vector<double>(static_cast<std::size_t>(width * height * 3))};
  // The direction follows from which side differs, so a call may change only one side. When the
  // width already matches, the pass runs down the columns; if the height matches too, the scale is
  // 1 and the picture comes out the same but for rounding.
  const bool horizontal = width != in.width;
  const int from = horizontal ? in.width : in.height;
  const int to = horizontal ? width : height;
  const double scale = static_cast<double>(from) / to;
  // From 48 to 32 the scale is 1.5 and the filter reaches 4.5 source pixels to each side; when
  // enlarging it stays at 3.
  const double support = 3 * std::max(1.0, scale);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int position = horizontal ? x : y;
      // Pixel centres lie at halves: at scale 1.5 the output pixel 0 is centred on 0.75 in the
      // source, so the loop below runs s from -4 to 6.
      const double centre = (position + 0.5) * scale;
      double sum[3] = {0, 0, 0};
      double weights = 0;
      for (int s = static_cast<int>(std::floor(centre - support)); s <= static_cast<int>(std::ceil(centre + support)); ++s) {
        // Samples beyond the edge are left out, not repeated; dividing by the weights really used
        // keeps the border from darkening.
        if (s < 0 || s >= from) continue;
        const double weight = Lanczos((s + 0.5 - centre) / std::max(1.0, scale));
        for (int c = 0; c < 3; ++c) sum[c] += weight * (horizontal ? in.At(s, y, c) : in.At(x, s, c));
        weights += weight;
      }
      // The filter's negative parts can push a sum below 0 or above 1 beside a sharp edge. ToRgb
      // relies on the range kept here when it narrows to a byte.
      for (int c = 0; c < 3; ++c) out.At(x, y, c) = std::clamp(sum[c] / weights, 0.0, 1.0);
    }
  }
  return out;
}

Channels Blur(const Channels& in, double sigma) {
  // Three sigmas to each side: 1.2 gives a radius of 4 and a kernel of 9 weights. They are not
  // normalised here; each pass divides by the weights it used.
  const int radius = static_cast<int>(std::ceil(sigma * 3));
  std::vector<double> kernel;
  for (int i = -radius; i <= radius; ++i) kernel.push_back(std::exp(-(i * i) / (2 * sigma * sigma)));
  auto pass = [&](const Channels& source, bool horizontal) {
    // The copy only gives the size, as every value is overwritten. Reading from source and not
    // from out keeps already blurred neighbours out of the sums.
    Channels out = source;
    for (int y = 0; y < source.height; ++y) {
      for (int x = 0; x < source.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          double sum = 0;
          double weights = 0;
          for (int i = -radius; i <= radius; ++i) {
            const int sx = horizontal ? x + i : x;
            const int sy = horizontal ? y : y + i;
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
            sum += kernel[static_cast<std::size_t>(i + radius)] * source.At(sx, sy, c);
            weights += kernel[static_cast<std::size_t>(i + radius)];
          }
          out.At(x, y, c) = sum / weights;
        }
      }
    }
    return out;
  };
  // A Gaussian is separable, so a pass along the rows and one along the columns equal the full
  // square kernel with far fewer products.
  return pass(pass(in, true), false);
}

// The icon over black, as channels 0..1, or an empty picture.
Channels LoadOverBlack(const std::string& path) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (pixbuf == nullptr) {
    if (error != nullptr) g_error_free(error);
    return {};
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
  Channels out{width, height, std::vector<double>(static_cast<std::size_t>(width * height * 3))};
  for (int y = 0; y < height; ++y) {
    // Rows may be padded at the end, so each start comes from the row stride and not from width *
    // channels.
    const guint8* row = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf);
    for (int x = 0; x < width; ++x) {
      const guint8* p = row + x * channels;
      // The fourth byte exists only with alpha. Black adds nothing to the mix, so laying over it
      // is just a product: a channel of 255 at alpha 128 becomes about 0.5.
      const double a = alpha ? p[3] / 255.0 : 1.0;
      for (int c = 0; c < 3; ++c) out.At(x, y, c) = p[c] / 255.0 * a;
    }
  }
  g_object_unref(pixbuf);
  return out;
}

std::vector<Rgb> ToRgb(const Channels& in) {
  std::vector<Rgb> out;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      // Rounds to the nearest step: 0.5 * 255 = 127.5 gives 128.
      auto channel = [&](int c) { return static_cast<std::uint8_t>(std::lround(in.At(x, y, c) * 255)); };
      out.push_back({channel(0), channel(1), channel(2)});
    }
  }
  return out;
}

// Needs one index for each of the 32x32 pixels, each within the palette, since neither is checked.
Channels FromIndices(const std::vector<std::uint8_t>& indices) {
  Channels out{kSide, kSide, std::vector<double>(static_cast<std::size_t>(kSide * kSide * 3))};
  for (int i = 0; i < kSide * kSide; ++i) {
    const Rgb& colour = kPalette[indices[static_cast<std::size_t>(i)]];
    out.values[static_cast<std::size_t>(i * 3)] = colour.red / 255.0;
    out.values[static_cast<std::size_t>(i * 3 + 1)] = colour.green / 255.0;
    out.values[static_cast<std::size_t>(i * 3 + 2)] = colour.blue / 255.0;
  }
  return out;
}

bool Flat(const std::vector<Rgb>& pixels, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // At the border the clamp compares an edge pixel again in place of the missing neighbour, so
      // a corner depends on just four pixels.
      const int nx = std::clamp(x + dx, 0, kSide - 1);
      const int ny = std::clamp(y + dy, 0, kSide - 1);
      if (!(pixels[static_cast<std::size_t>(ny * kSide + nx)] == pixels[static_cast<std::size_t>(y * kSide + x)])) return false;
    }
  }
  return true;
}

// The sums run over all the icons, and main turns them into figures only at the end.
struct Mode {
  const char* name;
  Dither dither;
  double squaredError = 0;
  long flatPixels = 0;
  long flatChanged = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path theme = argc > 1 ? argv[1] : "/usr/share/icons/Adwaita/48x48/legacy";
  std::vector<std::filesystem::path> all;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception, and the count check below reports it.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(theme, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".png" && name.find("symbolic") == std::string::npos) all.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes each run pick the same icons.
  std::sort(all.begin(), all.end());
  if (all.size() < kIcons) {
    std::fprintf(stderr, "icon_colours: %s holds %zu icons; %d are needed\n", theme.c_str(), all.size(), kIcons);
    return 1;
  }
  Mode modes[] = {{"nearest", Dither::None}, {"diffusion", Dither::Diffusion}, {"icon", Dither::Icon}};
  constexpr int kZoom = 2;
  // 64 pixels of icon and a 2-pixel margin on every side: 68.
  constexpr int kCell = kSide * kZoom + 4;
  RgbPicture sheet{kCell * 4, kCell * kIcons, std::vector<Rgb>(static_cast<std::size_t>(kCell * 4 * kCell * kIcons), Rgb{48, 48, 48})};
  auto paint = [&](int column, int row, const std::vector<Rgb>& pixels) {
    for (int y = 0; y < kSide * kZoom; ++y) {
      for (int x = 0; x < kSide * kZoom; ++x) {
        sheet.pixels[static_cast<std::size_t>((row * kCell + 2 + y) * sheet.width + column * kCell + 2 + x)] =
            pixels[static_cast<std::size_t>((y / kZoom) * kSide + x / kZoom)];
      }
    }
  };
  long samples = 0;
  for (int i = 0; i < kIcons; ++i) {
    // Multiplying before dividing spreads the picks evenly: of 100 icons, i = 6 takes 600 / 24 =
    // 25 and the last pick is 95.
    const std::filesystem::path& path = all[static_cast<std::size_t>(i) * all.size() / kIcons];
    const Channels source = LoadOverBlack(path.string());
    if (source.width == 0) {
      std::fprintf(stderr, "icon_colours: %s: cannot read it\n", path.c_str());
      return 1;
    }
    const Channels scaled = Resample(Resample(source, kSide, source.height), kSide, kSide);
    const std::vector<Rgb> reference = ToRgb(scaled);
    // Blurred from the unrounded channels, once an icon, as all modes are measured against it.
    const Channels blurredReference = Blur(scaled, 1.2);
    paint(0, i, reference);
    // Column 0 holds the source; the modes follow in the order of their array, which fills the
    // sheet's four columns.
    int column = 1;
    for (Mode& mode : modes) {
      const std::vector<std::uint8_t> indices = kestran::menu::Quantize(reference, kSide, kSide, mode.dither);
      const Channels blurred = Blur(FromIndices(indices), 1.2);
      for (std::size_t v = 0; v < blurred.values.size(); ++v) {
        const double difference = blurred.values[v] - blurredReference.values[v];
        mode.squaredError += difference * difference;
      }
      std::vector<Rgb> shown;
      for (int p = 0; p < kSide * kSide; ++p) {
        shown.push_back(kPalette[indices[static_cast<std::size_t>(p)]]);
        // Flatness is judged on the source picture, so each mode is counted over the same pixels.
        if (!Flat(reference, p % kSide, p / kSide)) continue;
        ++mode.flatPixels;
        if (indices[static_cast<std::size_t>(p)] != kestran::menu::NearestColour(reference[static_cast<std::size_t>(p)])) ++mode.flatChanged;
      }
      paint(column++, i, shown);
    }
    // Added once an icon, not once a mode, since each mode has its own error sum: 32 * 32 * 3 =
    // 3072 values.
    samples += static_cast<long>(blurredReference.values.size());
  }
  std::printf("%d icons of %s, 32x32 over black, RMSE after a 1.2-pixel blur; flat pixels changed\n", kIcons, theme.c_str());
  for (const Mode& mode : modes) {
    std::printf("%-10s RMSE %.4f   flat pixels off their nearest colour %5.2f %% (%ld of %ld)\n", mode.name,
                std::sqrt(mode.squaredError / static_cast<double>(samples)),
                mode.flatPixels > 0 ? 100.0 * static_cast<double>(mode.flatChanged) / static_cast<double>(mode.flatPixels) : 0.0,
                mode.flatChanged, mode.flatPixels);
  }
  if (argc > 2) {
    // The writer returns the reason for a failure, empty on success. The figures are already
    // printed by then, so a failed sheet costs only the exit status.
    if (std::string reason = kestran::menu::WriteRgbPng(argv[2], sheet); !reason.empty()) {
      std::fprintf(stderr, "icon_colours: %s\n", reason.c_str());
      return 1;
    }
  }
  return 0;
}
