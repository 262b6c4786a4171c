#include "hosts/sdl/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "pc/machine.h"

namespace kestran::sdl {

namespace {
// The arrow: '#' black outline, '.' white inside, ' ' the screen shows through.
constexpr std::string_view kArrow[] = {
    "#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
    "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
    "#.# #..#   ", "##  #..#   ", "#    #..#  ", "     #..#  ", "      ##   ",
};
constexpr std::uint8_t kOutline = 0;
constexpr std::uint8_t kInside = 15;
// Room for the window's frame and the desktop's panels around a new window.
constexpr int kScreenMargin = 64;
// Changed rows closer than this are painted as one area.
constexpr int kRowGap = 8;
}  // namespace

PictureLayout LayoutFor(int pixelWidth, int pixelHeight) {
  PictureLayout layout;
  layout.scale = std::max(1, std::min(pixelWidth / kPictureWidth, pixelHeight / kPictureHeight));
  layout.left = std::max(0, (pixelWidth - kPictureWidth * layout.scale) / 2);
  layout.top = std::max(0, (pixelHeight - kPictureHeight * layout.scale) / 2);
  return layout;
}

int WindowScaleFor(int usableWidth, int usableHeight) {
  return std::max(1, std::min((usableWidth - kScreenMargin) / kPictureWidth,
                              (usableHeight - kScreenMargin) / kPictureHeight));
}

PicturePoint PicturePointOf(const PictureLayout& layout, double pixelsPerUnitX, double pixelsPerUnitY, int windowX,
                            int windowY) {
  const double pixelX = windowX * pixelsPerUnitX;
  const double pixelY = windowY * pixelsPerUnitY;
  const auto x = static_cast<int>(std::floor((pixelX - layout.left) / layout.scale));
  const auto y = static_cast<int>(std::floor((pixelY - layout.top) / layout.scale));
  return {std::clamp(x, 0, kPictureWidth - 1), std::clamp(y, 0, kPictureHeight - 1)};
}

void DrawPointer(std::vector<std::uint8_t>& canvas, int x, int y) {
  int row = 0;
  for (std::string_view line : kArrow) {
    const int py = y + row++;
    if (py < 0 || py >= kPictureHeight) continue;
    for (std::size_t column = 0; column < line.size(); ++column) {
      const int px = x + static_cast<int>(column);
      if (px < 0 || px >= kPictureWidth || line[column] == ' ') continue;
      canvas[static_cast<std::size_t>(py * kPictureWidth + px)] = line[column] == '#' ? kOutline : kInside;
    }
  }
}

void Canvas::Compose(const pc::Machine& machine, bool blinkVisible) {
  pc::RenderScreen(machine, frame_, blinkVisible);
  if (frame_.height == kPictureHeight) {
    std::copy(frame_.pixels.begin(), frame_.pixels.end(), pixels_.begin());
  } else {
    // The text screen's 400 rows in the middle of the 480.
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    const int top = (kPictureHeight - frame_.height) / 2;
    std::copy(frame_.pixels.begin(), frame_.pixels.end(),
              pixels_.begin() + static_cast<std::ptrdiff_t>(top) * kPictureWidth);
  }
  const pc::MouseDriver& mouse = machine.Mouse();
  if (machine.VideoModeNumber() == pc::kGraphicsMode && mouse.Attached() && mouse.PointerVisible()) {
    DrawPointer(pixels_, mouse.X(), mouse.Y());
  }
}

std::vector<PictureArea> ChangedAreas(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now) {
  std::vector<PictureArea> areas;
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* a = before.data() + static_cast<std::ptrdiff_t>(y) * kPictureWidth;
    const std::uint8_t* b = now.data() + static_cast<std::ptrdiff_t>(y) * kPictureWidth;
    if (std::memcmp(a, b, kPictureWidth) == 0) continue;
    int left = 0;
    while (a[left] == b[left]) ++left;
    int right = kPictureWidth;
    while (a[right - 1] == b[right - 1]) --right;
    if (!areas.empty() && y - areas.back().bottom < kRowGap) {
      PictureArea& last = areas.back();
      last.bottom = y + 1;
      last.left = std::min(last.left, left);
      last.right = std::max(last.right, right);
    } else {
      areas.push_back({y, y + 1, left, right});
    }
  }
  return areas;
}

void SurfacePainter::UseFormat(const SDL_PixelFormat* format) {
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    const std::uint32_t rgb = pc::kDefaultPalette[i];
    colours_[i] = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8 & 0xFF),
                             static_cast<Uint8>(rgb & 0xFF));
  }
  black_ = SDL_MapRGB(format, 0, 0, 0);
  bytesPerPixel_ = format->BytesPerPixel;
}

void SurfacePainter::Clear(SDL_Surface* surface) const { SDL_FillRect(surface, nullptr, black_); }

SDL_Rect SurfacePainter::Paint(const std::vector<std::uint8_t>& canvas, const PictureArea& area,
                               const PictureLayout& layout, SDL_Surface* surface) const {
  const int scale = layout.scale;
  // The window pixels of the area, clipped to the surface.
  const int x0 = std::max(0, layout.left + area.left * scale);
  const int x1 = std::min(surface->w, layout.left + area.right * scale);
  const int y0 = std::max(0, layout.top + area.top * scale);
  const int y1 = std::min(surface->h, layout.top + area.bottom * scale);
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const auto bytes = static_cast<std::size_t>(bytesPerPixel_);
  const auto rowBytes = static_cast<std::size_t>(x1 - x0) * bytes;
  for (int sy = area.top; sy < area.bottom; ++sy) {
    const int first = std::max(y0, layout.top + sy * scale);
    const int last = std::min(y1, layout.top + (sy + 1) * scale);
    if (first >= last) continue;
    const std::uint8_t* source = canvas.data() + static_cast<std::ptrdiff_t>(sy) * kPictureWidth;
    std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(first) * surface->pitch;
    std::uint8_t* out = row + static_cast<std::size_t>(x0) * bytes;
    // One window row: each picture pixel `scale` times, clipped at both ends.
    int wx = x0;
    int sx = (x0 - layout.left) / scale;
    int repeat = scale - (x0 - layout.left) % scale;
    while (wx < x1) {
      const std::uint32_t colour = colours_[source[sx] & 15];
      for (int k = 0; k < repeat && wx < x1; ++k, ++wx) {
        std::memcpy(out, &colour, bytes);
        out += bytes;
      }
      ++sx;
      repeat = scale;
    }
    // The same row again for the rest of the picture row's height.
    for (int wy = first + 1; wy < last; ++wy) {
      std::memcpy(pixels + static_cast<std::ptrdiff_t>(wy) * surface->pitch + static_cast<std::size_t>(x0) * bytes,
                  row + static_cast<std::size_t>(x0) * bytes, rowBytes);
    }
  }
  if (locked) SDL_UnlockSurface(surface);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace kestran::sdl
