#include "hosts/sdl/picture.h"

#include <algorithm>
#include <bit>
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

// Eight pixels of a row as one word.
std::uint64_t Word(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}

// Whether 32 pixels of two rows differ, from `x` on (four words at once).
bool BlockDiffers(const std::uint8_t* a, const std::uint8_t* b, int x) {
  return ((Word(a + x) ^ Word(b + x)) | (Word(a + x + 8) ^ Word(b + x + 8)) | (Word(a + x + 16) ^ Word(b + x + 16)) |
          (Word(a + x + 24) ^ Word(b + x + 24))) != 0;
}
constexpr int kBlock = 32;
static_assert(kPictureWidth % kBlock == 0);

// Where two rows of the picture first differ from the left, a block of
// pixels a step while they agree: kPictureWidth when they do not differ.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b) {
  int x = 0;
  while (x < kPictureWidth && !BlockDiffers(a, b, x)) x += kBlock;
  if (x == kPictureWidth) return x;
  while (Word(a + x) == Word(b + x)) x += 8;
  if constexpr (std::endian::native == std::endian::little) {
    return x + std::countr_zero(Word(a + x) ^ Word(b + x)) / 8;  // the first byte in memory is the lowest
  }
  while (a[x] == b[x]) ++x;
  return x;
}

// One past where two rows last differ, from the right: 0 when they do not differ.
int EndOfDifference(const std::uint8_t* a, const std::uint8_t* b) {
  int x = kPictureWidth;
  while (x > 0 && !BlockDiffers(a, b, x - kBlock)) x -= kBlock;
  if (x == 0) return x;
  while (Word(a + x - 8) == Word(b + x - 8)) x -= 8;
  if constexpr (std::endian::native == std::endian::little) {
    return x - std::countl_zero(Word(a + x - 8) ^ Word(b + x - 8)) / 8;
  }
  while (a[x - 1] == b[x - 1]) --x;
  return x;
}

// Row y of two pictures: where it differs, it joins the last area when that
// ended less than kRowGap rows above, else it starts an area of its own.
void AddChangedRow(std::vector<PictureArea>& areas, const std::uint8_t* before, const std::uint8_t* now, int y) {
  const std::uint8_t* a = before + static_cast<std::ptrdiff_t>(y) * kPictureWidth;
  const std::uint8_t* b = now + static_cast<std::ptrdiff_t>(y) * kPictureWidth;
  const int left = FirstDifference(a, b);
  if (left == kPictureWidth) return;
  const int right = EndOfDifference(a, b);
  if (!areas.empty() && y - areas.back().bottom < kRowGap) {
    PictureArea& last = areas.back();
    last.bottom = y + 1;
    last.left = std::min(last.left, left);
    last.right = std::max(last.right, right);
  } else {
    areas.push_back({y, y + 1, left, right});
  }
}

// One window row of `count` pixels from the picture's `from`-th window
// pixel on: each picture pixel `scale` times, clipped at both ends; a pixel's
// bytes are the first kBytes of its 32-bit value as it lies in memory.
template <std::size_t kBytes>
void PaintScaledRow(const std::array<std::uint32_t, 16>& colours, const std::uint8_t* source, int from, int count,
                    int scale, std::uint8_t* out) {
  int sx = from / scale;
  int repeat = scale - from % scale;
  for (int left = count; left > 0; ++sx, repeat = scale) {
    const std::uint32_t colour = colours[source[sx] & 15];
    for (int k = std::min(repeat, left); k > 0; --k, --left) {
      std::memcpy(out, &colour, kBytes);
      out += kBytes;
    }
  }
}

// The same for 32-bit pixels: the picture pixels through the palette's fastest
// way first, then each repeated; at scale 2 (a 1080p screen) two at one store.
void PaintScaledRow32(const PaletteTable& table, const std::uint8_t* source, int from, int count, int scale,
                      std::uint8_t* out) {
  std::array<std::uint32_t, kPictureWidth> picture;
  const int first = from / scale;
  const int pixels = (from + count - 1) / scale - first + 1;
  PaintPaletteRow(table, source + first, pixels, reinterpret_cast<std::uint8_t*>(picture.data()));
  int sx = 0;
  int repeat = scale - from % scale;
  int left = count;
  if (scale == 2 && repeat == 2) {
    for (; left >= 2; left -= 2, ++sx, out += 8) {
      const std::uint32_t both[2] = {picture[static_cast<std::size_t>(sx)], picture[static_cast<std::size_t>(sx)]};
      std::memcpy(out, both, 8);
    }
  }
  for (; left > 0; ++sx, repeat = scale) {
    for (int k = std::min(repeat, left); k > 0; --k, --left, out += 4) {
      std::memcpy(out, &picture[static_cast<std::size_t>(sx)], 4);
    }
  }
}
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
  if (machine.VideoModeNumber() == pc::kGraphicsMode) {
    // The planes straight into the picture.
    const pc::Vga& vga = machine.VgaAdapter();
    pc::ExpandPlanarRow(vga.Plane(0), vga.Plane(1), vga.Plane(2), vga.Plane(3),
                        pc::Vga::kRowBytes * kPictureHeight, pixels_.data());
  } else {
    // The text screen's 400 rows in the middle of the 480, black above and below.
    constexpr std::ptrdiff_t kBand = (kPictureHeight - pc::kTextScreenHeight) / 2 * kPictureWidth;
    constexpr std::ptrdiff_t kText = std::ptrdiff_t{pc::kTextScreenHeight} * kPictureWidth;
    std::fill(pixels_.begin(), pixels_.begin() + kBand, std::uint8_t{0});
    pc::RenderTextScreen(machine, blinkVisible, pixels_.data() + kBand);
    std::fill(pixels_.begin() + kBand + kText, pixels_.end(), std::uint8_t{0});
  }
  const pc::MouseDriver& mouse = machine.Mouse();
  if (machine.VideoModeNumber() == pc::kGraphicsMode && mouse.Attached() && mouse.PointerVisible()) {
    DrawPointer(pixels_, mouse.X(), mouse.Y());
  }
}

Canvas::Pointer Canvas::PointerOf(const pc::Machine& machine) const {
  const pc::MouseDriver& mouse = machine.Mouse();
  if (machine.VideoModeNumber() != pc::kGraphicsMode || !mouse.Attached() || !mouse.PointerVisible()) return {};
  return {true, mouse.X(), mouse.Y()};
}

std::vector<PictureArea> Canvas::Update(const pc::Machine& machine, bool blinkVisible) {
  const bool graphics = machine.VideoModeNumber() == pc::kGraphicsMode;
  if (!composed_ || !graphics || !graphics_) {
    // The text screen (or a change of mode): the whole picture, compared.
    const bool compare = composed_;
    if (compare) std::copy(pixels_.begin(), pixels_.end(), before_.begin());
    Compose(machine, blinkVisible);
    composed_ = true;
    graphics_ = graphics;
    pointer_ = PointerOf(machine);
    if (graphics) seen_ = machine.VgaAdapter().Generation();
    if (!compare) return {{0, kPictureHeight, 0, kPictureWidth}};
    return ChangedAreas(before_, pixels_);
  }
  // The rows the VGA wrote since, and the pointer's rows where it was and where it is.
  const pc::Vga& vga = machine.VgaAdapter();
  const Pointer pointer = PointerOf(machine);
  constexpr int kPointerRows = static_cast<int>(std::size(kArrow));
  std::array<bool, kPictureHeight> again{};
  int top = kPictureHeight;  // the rows made again lie in top..bottom - 1
  int bottom = 0;
  auto makeAgain = [&](int from, int to) {  // rows from..to - 1
    from = std::max(from, 0);
    to = std::min(to, kPictureHeight);
    if (from >= to) return;
    std::fill(again.begin() + from, again.begin() + to, true);
    top = std::min(top, from);
    bottom = std::max(bottom, to);
  };
  if (!(pointer == pointer_)) {
    if (pointer_.shown) makeAgain(pointer_.y, pointer_.y + kPointerRows);
    if (pointer.shown) makeAgain(pointer.y, pointer.y + kPointerRows);
  }
  const pc::Vga::RowSpan written = vga.RowsChangedSince(seen_);
  for (int y = std::max(written.first, 0); y <= std::min(written.last, kPictureHeight - 1); ++y) {
    if (vga.RowGeneration(y) > seen_) makeAgain(y, y + 1);
  }
  seen_ = vga.Generation();
  if (top >= bottom) return {};
  for (int y = top; y < bottom; ++y) {
    if (!again[static_cast<std::size_t>(y)]) continue;
    const auto at = static_cast<std::ptrdiff_t>(y) * kPictureWidth;
    std::copy_n(pixels_.begin() + at, kPictureWidth, before_.begin() + at);
    const int from = y * pc::Vga::kRowBytes;
    pc::ExpandPlanarRow(vga.Plane(0) + from, vga.Plane(1) + from, vga.Plane(2) + from, vga.Plane(3) + from,
                        pc::Vga::kRowBytes, pixels_.data() + at);
  }
  // The pointer lies over the rows made again (elsewhere it is already there).
  if (pointer.shown) DrawPointer(pixels_, pointer.x, pointer.y);
  pointer_ = pointer;
  // The areas, as ChangedAreas finds them, from the rows made again alone.
  std::vector<PictureArea> areas;
  for (int y = top; y < bottom; ++y) {
    if (!again[static_cast<std::size_t>(y)]) continue;
    AddChangedRow(areas, before_.data(), pixels_.data(), y);
  }
  return areas;
}

std::vector<PictureArea> ChangedAreas(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now) {
  std::vector<PictureArea> areas;
  for (int y = 0; y < kPictureHeight; ++y) {
    AddChangedRow(areas, before.data(), now.data(), y);
  }
  return areas;
}

void SurfacePainter::UseFormat(const SDL_PixelFormat* format) {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t rgb = pc::kDefaultPalette[i];
    colours[i] = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8 & 0xFF),
                            static_cast<Uint8>(rgb & 0xFF));
  }
  table_ = PaletteTable(colours);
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
    if (bytes == 4 && scale == 1) {
      // The usual window: one 32-bit pixel for each picture pixel.
      PaintPaletteRow(table_, source + (x0 - layout.left), x1 - x0, out);
      continue;
    }
    switch (bytes) {
      case 4: PaintScaledRow32(table_, source, x0 - layout.left, x1 - x0, scale, out); break;
      case 3: PaintScaledRow<3>(table_.colours, source, x0 - layout.left, x1 - x0, scale, out); break;
      case 2: PaintScaledRow<2>(table_.colours, source, x0 - layout.left, x1 - x0, scale, out); break;
      default: PaintScaledRow<1>(table_.colours, source, x0 - layout.left, x1 - x0, scale, out); break;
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
