// The window's picture: whole-number scale with the 4:3 shape kept, pointer
// positions back to the 640x480 screen, the pointer overlay, changed areas and
// palette indices to the surface's pixels.
#include "hosts/sdl/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/screen_output.h"

namespace kestran::sdl {
namespace {

struct LayoutCase {
  int width;
  int height;
  PictureLayout expected;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, LargestWholeScaleCentred) {
  const LayoutCase& c = GetParam();
  const PictureLayout layout = LayoutFor(c.width, c.height);
  EXPECT_EQ(layout.scale, c.expected.scale);
  EXPECT_EQ(layout.left, c.expected.left);
  EXPECT_EQ(layout.top, c.expected.top);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(LayoutCase{640, 480, {1, 0, 0}}, LayoutCase{1280, 960, {2, 0, 0}},
                                           LayoutCase{1920, 1080, {2, 320, 60}},  // wide: bars left and right
                                           LayoutCase{1280, 1024, {2, 0, 32}},    // 5:4: bars above and below
                                           LayoutCase{1279, 960, {1, 319, 240}},  // one pixel short of 2
                                           LayoutCase{3840, 2160, {4, 640, 120}},
                                           LayoutCase{500, 300, {1, 0, 0}}));  // too small: the top-left part

TEST(WindowScaleTest, FitsTheUsableScreenWithRoomForTheFrame) {
  EXPECT_EQ(WindowScaleFor(1024, 768), 1);
  EXPECT_EQ(WindowScaleFor(1920, 1050), 2);
  EXPECT_EQ(WindowScaleFor(1344, 1024), 2);
  EXPECT_EQ(WindowScaleFor(1300, 1000), 1);
  EXPECT_EQ(WindowScaleFor(3840, 2100), 4);
  EXPECT_EQ(WindowScaleFor(320, 200), 1);
}

TEST(PicturePointTest, UndoesScaleBarsAndHighDensityUnits) {
  const PictureLayout twice = LayoutFor(1920, 1080);  // scale 2 at (320, 60)
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 320, 60).x, 0);
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 321, 61).y, 0);
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 322, 62).x, 1);
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 1599, 1019).x, 639);
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 1599, 1019).y, 479);
  // In the bars the pointer stays at the picture's edge.
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 10, 500).x, 0);
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 1900, 1075).x, 639);
  EXPECT_EQ(PicturePointOf(twice, 1, 1, 1900, 1075).y, 479);
  // A HiDPI window: 960x540 units of 2x2 pixels.
  const PicturePoint point = PicturePointOf(twice, 2.0, 2.0, 480, 270);
  EXPECT_EQ(point.x, 320);
  EXPECT_EQ(point.y, 240);
}

std::vector<std::uint8_t> Blank(std::uint8_t colour = 1) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(kPictureWidth * kPictureHeight), colour);
}

std::uint8_t At(const std::vector<std::uint8_t>& canvas, int x, int y) {
  return canvas[static_cast<std::size_t>(y * kPictureWidth + x)];
}

TEST(PointerTest, TheArrowHasItsTipAtThePointerAndAWhiteInside) {
  std::vector<std::uint8_t> canvas = Blank();
  DrawPointer(canvas, 100, 50);
  EXPECT_EQ(At(canvas, 100, 50), 0);    // the tip, black outline
  EXPECT_EQ(At(canvas, 101, 53), 15);   // inside
  EXPECT_EQ(At(canvas, 99, 50), 1);     // left of the tip: the screen
  EXPECT_EQ(At(canvas, 101, 50), 1);    // right of the tip
  EXPECT_EQ(At(canvas, 100, 70), 1);    // below the arrow
}

TEST(PointerTest, IsClippedAtTheScreensEdges) {
  std::vector<std::uint8_t> canvas = Blank();
  DrawPointer(canvas, 636, 476);
  EXPECT_EQ(At(canvas, 636, 476), 0);
  EXPECT_EQ(At(canvas, 637, 479), 15);
  DrawPointer(canvas, -5, -5);  // nothing outside is written (the check is the sanitizer's)
  EXPECT_EQ(canvas.size(), static_cast<std::size_t>(kPictureWidth * kPictureHeight));
}

TEST(ChangedAreasTest, FindsTheRowsAndColumnsThatChanged) {
  const std::vector<std::uint8_t> before = Blank();
  std::vector<std::uint8_t> now = before;
  EXPECT_TRUE(ChangedAreas(before, now).empty());
  // The clock field of the status bar.
  for (int y = 464; y < 480; ++y) {
    for (int x = 8; x <= 72; ++x) now[static_cast<std::size_t>(y * kPictureWidth + x)] = 15;
  }
  now[static_cast<std::size_t>(3 * kPictureWidth + 600)] = 4;
  const std::vector<PictureArea> areas = ChangedAreas(before, now);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].top, 3);
  EXPECT_EQ(areas[0].bottom, 4);
  EXPECT_EQ(areas[0].left, 600);
  EXPECT_EQ(areas[0].right, 601);
  EXPECT_EQ(areas[1].top, 464);
  EXPECT_EQ(areas[1].bottom, 480);
  EXPECT_EQ(areas[1].left, 8);
  EXPECT_EQ(areas[1].right, 73);
}

using SurfacePointer = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePointer MakeSurface(int width, int height, Uint32 format) {
  return SurfacePointer(SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, format), &SDL_FreeSurface);
}

Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  Uint32 value = 0;
  std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  return value;
}

// The pixel value of a colour in the surface's format.
Uint32 Value(SDL_Surface* surface, std::uint32_t rgb) {
  return SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8 & 0xFF),
                    static_cast<Uint8>(rgb & 0xFF));
}

std::uint32_t RgbAt(SDL_Surface* surface, int x, int y) {
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(PixelAt(surface, x, y), surface->format, &r, &g, &b);
  return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

class PainterTest : public ::testing::TestWithParam<Uint32> {};

TEST_P(PainterTest, PaintsEachIndexInItsPaletteColourScaledIntoPlace) {
  SurfacePointer surface = MakeSurface(1920, 1080, GetParam());
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  std::vector<std::uint8_t> canvas = Blank(0);
  for (int i = 0; i < 16; ++i) canvas[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  canvas[static_cast<std::size_t>(479 * kPictureWidth + 639)] = 14;
  SurfacePainter painter;
  painter.UseFormat(surface->format);
  SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 1, 2, 3));
  painter.Clear(surface.get());
  const PictureLayout layout = LayoutFor(surface->w, surface->h);
  const SDL_Rect rect = painter.Paint(canvas, {0, kPictureHeight, 0, kPictureWidth}, layout, surface.get());
  EXPECT_EQ(rect.x, 320);
  EXPECT_EQ(rect.y, 60);
  EXPECT_EQ(rect.w, 1280);
  EXPECT_EQ(rect.h, 960);
  // The VGA's default palette of the 16-colour modes.
  const std::uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    // Each picture pixel covers 2x2 window pixels.
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        EXPECT_EQ(PixelAt(surface.get(), 320 + 2 * i + dx, 60 + dy), Value(surface.get(), palette[i])) << i;
      }
    }
  }
  EXPECT_EQ(PixelAt(surface.get(), 320 + 32, 60), Value(surface.get(), 0));
  EXPECT_EQ(PixelAt(surface.get(), 1599, 1019), Value(surface.get(), 0xFFFF55));
  EXPECT_EQ(PixelAt(surface.get(), 1598, 1018), Value(surface.get(), 0xFFFF55));
  EXPECT_EQ(PixelAt(surface.get(), 319, 60), Value(surface.get(), 0));  // the bars are black
  EXPECT_EQ(PixelAt(surface.get(), 1600, 1019), Value(surface.get(), 0));
  EXPECT_EQ(PixelAt(surface.get(), 0, 0), Value(surface.get(), 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, PainterTest,
                         ::testing::Values(SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB565),
                         [](const ::testing::TestParamInfo<Uint32>& format) {
                           std::string name = SDL_GetPixelFormatName(format.param);
                           return name.substr(name.rfind('_') + 1);
                         });

TEST(PainterTest, PaintsOnlyTheAreaAndClipsAtTheSurfacesEdge) {
  // A window smaller than the picture shows its top-left part.
  SurfacePointer surface = MakeSurface(600, 400, SDL_PIXELFORMAT_XRGB8888);
  std::vector<std::uint8_t> canvas = Blank(15);
  SurfacePainter painter;
  painter.UseFormat(surface->format);
  painter.Clear(surface.get());
  const SDL_Rect rect = painter.Paint(canvas, {390, 480, 590, 640}, LayoutFor(600, 400), surface.get());
  EXPECT_EQ(rect.x, 590);
  EXPECT_EQ(rect.y, 390);
  EXPECT_EQ(rect.w, 10);
  EXPECT_EQ(rect.h, 10);
  EXPECT_EQ(RgbAt(surface.get(), 599, 399), 0xFFFFFFu);
  EXPECT_EQ(RgbAt(surface.get(), 589, 399), 0u);
  EXPECT_EQ(RgbAt(surface.get(), 599, 389), 0u);
}

TEST(CanvasTest, CentresTheTextScreenAndDrawsThePointerOnlyInGraphicsMode) {
  pc::Machine machine;
  Canvas canvas;
  // Text mode: a blank screen whose first cell has a red background.
  machine.Write8(pc::kTextSegment, 1, 0x40);
  canvas.Compose(machine, true);
  EXPECT_EQ(canvas.Row(39)[0], 0);  // the bar above the 400 rows
  EXPECT_EQ(canvas.Row(40)[0], 4);  // the first cell's background
  EXPECT_EQ(canvas.Row(440)[0], 0);

  machine.Video().SetMode(pc::kGraphicsMode);
  machine.Mouse().Reset();
  machine.Mouse().MoveTo(10, 10);
  canvas.Compose(machine, true);
  EXPECT_NE(canvas.Row(13)[11], 15);  // hidden after the reset
  machine.Mouse().Show();
  canvas.Compose(machine, true);
  EXPECT_EQ(canvas.Row(10)[10], 0);
  EXPECT_EQ(canvas.Row(13)[11], 15);

  // Back to the text mode over a white graphics picture: the bars are black again.
  for (int p = 0; p < 4; ++p) std::fill_n(machine.VgaAdapter().MutablePlane(p), 80 * 480, std::uint8_t{0xFF});
  canvas.Compose(machine, true);
  machine.Video().SetMode(pc::kTextMode);
  machine.Write8(pc::kTextSegment, 1, 0x40);
  canvas.Compose(machine, true);
  for (const int y : {0, 39, 440, 479}) {
    for (int x = 0; x < kPictureWidth; ++x) ASSERT_EQ(canvas.Row(y)[x], 0) << x << "," << y;
  }
  EXPECT_EQ(canvas.Row(40)[0], 4);
  EXPECT_EQ(canvas.Row(439)[639], 0);
}

}  // namespace
}  // namespace kestran::sdl

namespace kestran::sdl {
namespace {

// At scale 1 pixels go out two at a time: every pair of colours, and an
// area of odd width whose last pixel stands alone.
TEST_P(PainterTest, AtScaleOnePaintsEveryPairOfColours) {
  SurfacePointer surface = MakeSurface(kPictureWidth, kPictureHeight, GetParam());
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  std::vector<std::uint8_t> canvas = Blank(0);
  for (int pair = 0; pair < 256; ++pair) {
    canvas[static_cast<std::size_t>(2 * pair)] = static_cast<std::uint8_t>(pair & 15);
    canvas[static_cast<std::size_t>(2 * pair + 1)] = static_cast<std::uint8_t>(pair >> 4);
  }
  SurfacePainter painter;
  painter.UseFormat(surface->format);
  painter.Clear(surface.get());
  const PictureLayout layout = LayoutFor(surface->w, surface->h);
  ASSERT_EQ(layout.scale, 1);
  painter.Paint(canvas, {0, 1, 0, kPictureWidth}, layout, surface.get());
  painter.Paint(canvas, {0, 1, 1, 4}, layout, surface.get());  // columns 1..3
  auto colour = [&](int index) { return Value(surface.get(), pc::kDefaultPalette[static_cast<std::size_t>(index)]); };
  for (int x = 0; x < 512; ++x) EXPECT_EQ(PixelAt(surface.get(), x, 0), colour(canvas[static_cast<std::size_t>(x)])) << x;
  std::vector<std::uint8_t> other = Blank(12);
  painter.Paint(other, {0, 1, 1, 4}, layout, surface.get());
  EXPECT_EQ(PixelAt(surface.get(), 0, 0), colour(canvas[0]));
  for (int x = 1; x < 4; ++x) EXPECT_EQ(PixelAt(surface.get(), x, 0), colour(12)) << x;
  EXPECT_EQ(PixelAt(surface.get(), 4, 0), colour(canvas[4]));
}

// Canvas::Update makes again only what changed, yet always holds what a
// whole composition holds, and its areas cover every pixel that changed.
TEST(CanvasUpdateTest, HoldsTheWholePictureAndNamesEveryChange) {
  auto machine = std::make_unique<pc::Machine>();
  machine->Video().SetMode(pc::kGraphicsMode);
  Canvas canvas;
  Canvas whole;
  std::vector<std::uint8_t> before(static_cast<std::size_t>(kPictureWidth * kPictureHeight), 0);
  auto check = [&](const std::string& step) {
    const std::vector<PictureArea> areas = canvas.Update(*machine, true);
    whole.Compose(*machine, true);
    ASSERT_EQ(canvas.Pixels(), whole.Pixels()) << step;
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        const auto at = static_cast<std::size_t>(y * kPictureWidth + x);
        if (before[at] == whole.Pixels()[at]) continue;
        bool covered = false;
        for (const PictureArea& a : areas) covered = covered || (y >= a.top && y < a.bottom && x >= a.left && x < a.right);
        ASSERT_TRUE(covered) << step << ": (" << x << "," << y << ") changed outside the areas";
      }
    }
    before = whole.Pixels();
  };
  check("first");
  // A byte written through the registers, then a block.
  machine->Write8(pc::kGraphicsSegment, 200 * 80 + 7, 0xA5);
  check("one byte");
  pc::VideoBlock block;
  block.offset = 300 * 80 + 10;
  block.width = 12;
  block.rows = 20;
  block.value = 0x3C;
  machine->WriteVideoBlock(block);
  check("a block");
  EXPECT_TRUE(canvas.Update(*machine, true).empty());
  // The pointer shown, moved over the block, hidden.
  machine->Mouse().MoveTo(100, 100);
  machine->Mouse().Reset();
  machine->Mouse().Show();
  check("pointer shown");
  machine->Mouse().MoveTo(84, 305);
  check("pointer moved");
  machine->Mouse().Hide();
  check("pointer hidden");
  // Writes with other looks at the screen between them, more than the VGA
  // keeps the rows of.
  for (int n = 0; n < 12; ++n) {
    machine->Write8(pc::kGraphicsSegment, static_cast<std::uint16_t>((20 + 37 * n) * 80 + n), 0x81);
    static_cast<void>(machine->ScreenGeneration());
  }
  check("many looks between");
  // The BIOS's own writes, and a mode change there and back.
  machine->Video().ScrollUp(0, 0x04, 2, 0, 4, 79);
  check("scrolled");
  machine->Video().SetMode(pc::kTextMode);
  check("text mode");
  machine->Video().SetMode(pc::kGraphicsMode);
  machine->Write8(pc::kGraphicsSegment, 5, 0xFF);
  check("graphics again");
}

}  // namespace
}  // namespace kestran::sdl

namespace kestran::sdl {
namespace {

// The window's pixels by the plain rule: each window pixel the palette colour
// of the picture pixel under it, whose index takes bit 7 - x % 8 of byte
// x / 8 of the row in each plane; black in the bars.
void ExpectPlainPicture(const pc::Machine& machine, SDL_Surface* surface, const PictureLayout& layout,
                        const std::string& step) {
  const pc::Vga& vga = machine.VgaAdapter();
  int wrong = 0;
  for (int wy = 0; wy < surface->h && wrong < 5; ++wy) {
    for (int wx = 0; wx < surface->w && wrong < 5; ++wx) {
      const int x = (wx - layout.left) / layout.scale;
      const int y = (wy - layout.top) / layout.scale;
      std::uint32_t rgb = 0;
      if (wx >= layout.left && wy >= layout.top && x < kPictureWidth && y < kPictureHeight) {
        const int at = y * pc::Vga::kRowBytes + x / 8;
        int index = 0;
        for (int p = 0; p < 4; ++p) index |= (vga.Plane(p)[at] >> (7 - x % 8) & 1) << p;
        rgb = pc::kDefaultPalette[static_cast<std::size_t>(index)];
      }
      if (PixelAt(surface, wx, wy) != Value(surface, rgb)) {
        ADD_FAILURE() << step << ": window pixel (" << wx << "," << wy << ")";
        ++wrong;
      }
    }
  }
}

struct PlainPictureCase {
  Uint32 format;
  int width;
  int height;
};

void PrintTo(const PlainPictureCase& c, std::ostream* out) {
  *out << SDL_GetPixelFormatName(c.format) << " " << c.width << "x" << c.height;
}

class PlainPictureTest : public ::testing::TestWithParam<PlainPictureCase> {};

// Random planes, the whole frame and then a few random rows changed: the
// window shows what the plain rule gives, however the conversion goes.
TEST_P(PlainPictureTest, TheWindowShowsThePlainPixelsOfRandomPlanes) {
  const PlainPictureCase& c = GetParam();
  SurfacePointer surface = MakeSurface(c.width, c.height, c.format);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  auto machine = std::make_unique<pc::Machine>();
  machine->Video().SetMode(pc::kGraphicsMode);
  std::mt19937 random(c.format ^ static_cast<Uint32>(c.width));
  pc::Vga& vga = machine->VgaAdapter();
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < pc::Vga::kRowBytes * kPictureHeight; ++i) vga.MutablePlane(p)[i] = static_cast<std::uint8_t>(random());
  }
  vga.Touch();
  Canvas canvas;
  SurfacePainter painter;
  painter.UseFormat(surface->format);
  painter.Clear(surface.get());
  const PictureLayout layout = LayoutFor(surface->w, surface->h);
  for (const PictureArea& area : canvas.Update(*machine, true)) painter.Paint(canvas.Pixels(), area, layout, surface.get());
  ExpectPlainPicture(*machine, surface.get(), layout, "whole frame");
  for (int round = 0; round < 4; ++round) {
    // A few runs of bytes in a few rows, at any column.
    for (int run = 0; run < 3; ++run) {
      const int row = static_cast<int>(random() % kPictureHeight);
      const int first = static_cast<int>(random() % pc::Vga::kRowBytes);
      const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(pc::Vga::kRowBytes - first));
      for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < length; ++i) vga.MutablePlane(p)[row * pc::Vga::kRowBytes + first + i] = static_cast<std::uint8_t>(random());
      }
      vga.Touch(row * pc::Vga::kRowBytes + first, row * pc::Vga::kRowBytes + first + length - 1);
    }
    for (const PictureArea& area : canvas.Update(*machine, true)) painter.Paint(canvas.Pixels(), area, layout, surface.get());
    ExpectPlainPicture(*machine, surface.get(), layout, "round " + std::to_string(round));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, PlainPictureTest,
                         ::testing::Values(PlainPictureCase{SDL_PIXELFORMAT_XRGB8888, 640, 480},
                                           PlainPictureCase{SDL_PIXELFORMAT_ABGR8888, 640, 480},
                                           PlainPictureCase{SDL_PIXELFORMAT_ARGB8888, 1000, 700},  // bars, scale 1
                                           PlainPictureCase{SDL_PIXELFORMAT_XRGB8888, 1920, 1080},  // scale 2
                                           PlainPictureCase{SDL_PIXELFORMAT_ABGR8888, 2560, 1440},  // scale 3
                                           PlainPictureCase{SDL_PIXELFORMAT_RGB24, 640, 480},
                                           PlainPictureCase{SDL_PIXELFORMAT_RGB565, 700, 500}));

}  // namespace
}  // namespace kestran::sdl
