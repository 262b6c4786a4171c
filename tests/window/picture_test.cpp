// The window's picture: the picture's fit painted (a whole scale or the
// exact fit's blocks), pointer positions back to the 640x480 screen, the picture's rows and the pointer
// over them, palette indices to the surface's pixels, and the window kept up
// to date with what changed.
#include "hosts/sdl/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/screen_output.h"
#include "tests/window/expected_pixel.h"

namespace kestran::sdl {
namespace {

TEST(PicturePointTest, UndoesScaleBarsAndHighDensityUnits) {
  const PictureLayout twice = common::FitPicture(1920, 1080);  // scale 2 at (320, 60)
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
  // A HiDPI window at an exact fit: 683x384 units of 1366x768 pixels, the
  // picture 1.6x at (171, 0); a unit is the first of its two pixels.
  const PictureLayout exact = common::FitPicture(1366, 768);
  EXPECT_EQ(PicturePointOf(exact, 2.0, 2.0, 86, 0), (PicturePoint{0, 0}));
  EXPECT_EQ(PicturePointOf(exact, 2.0, 2.0, 87, 1), (PicturePoint{2, 1}));
  EXPECT_EQ(PicturePointOf(exact, 2.0, 2.0, 682, 383), (PicturePoint{639, 479}));
}

TEST(PicturePointTest, AFractionalScaleMapsEveryUnitAsExactArithmeticDoes) {
  // A desktop at 1.2 times: 1600x1000 units of a 1920x1200 surface. A unit
  // whose pixel lies on a picture pixel's edge (unit 270 is pixel 324, the
  // picture's x 2) goes to that pixel on every machine: where a multiply
  // and an add or a subtraction are fused into one rounding (arm64), it
  // once went to the pixel before it.
  const PictureLayout layout = common::FitPicture(1920, 1200);  // scale 2 at (320, 120)
  const double perUnit = 1920.0 / 1600.0;
  EXPECT_EQ(PicturePointOf(layout, perUnit, perUnit, 270, 500).x, 2);
  for (int unit = 0; unit < 1600; ++unit) {
    const int unitY = unit % 1000;
    // The unit's first pixel, in whole numbers.
    const std::int64_t pixelX = std::int64_t{unit} * 1920 / 1600;
    const std::int64_t pixelY = std::int64_t{unitY} * 1200 / 1000;
    const common::PicturePixel expected = common::PicturePixelAt(layout, pixelX, pixelY);
    const PicturePoint point = PicturePointOf(layout, perUnit, perUnit, unit, unitY);
    ASSERT_EQ(point.x, expected.x) << "unit " << unit;
    ASSERT_EQ(point.y, expected.y) << "unit " << unitY;
  }
}

std::vector<std::uint8_t> Blank(std::uint8_t colour = 1) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(kPictureWidth * kPictureHeight), colour);
}

std::uint8_t At(const std::vector<std::uint8_t>& canvas, int x, int y) {
  return canvas[static_cast<std::size_t>(y * kPictureWidth + x)];
}

// The pointer drawn into every row of a 640x480 canvas.
void DrawPointer(std::vector<std::uint8_t>& canvas, int x, int y) {
  for (int row = 0; row < kPictureHeight; ++row) {
    DrawPointerRow(canvas.data() + static_cast<std::ptrdiff_t>(row) * kPictureWidth, row, {true, x, y});
  }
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

// Every row of a 640x480 canvas painted into the surface.
void PaintCanvas(const SurfacePainter& painter, const std::vector<std::uint8_t>& canvas, const PictureLayout& layout,
                 SDL_Surface* surface) {
  for (int y = 0; y < kPictureHeight; ++y) {
    painter.PaintRow(canvas.data() + static_cast<std::ptrdiff_t>(y) * kPictureWidth, y, layout, surface);
  }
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
  const PictureLayout layout = common::FitPicture(surface->w, surface->h);
  PaintCanvas(painter, canvas, layout, surface.get());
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

TEST(PainterTest, RepaintsOnlyTheColumnsAskedForAndClipsAtTheSurfacesEdge) {
  // A window smaller than the picture shows its top-left part.
  SurfacePointer surface = MakeSurface(600, 400, SDL_PIXELFORMAT_XRGB8888);
  std::vector<std::uint8_t> canvas = Blank(15);
  SurfacePainter painter;
  painter.UseFormat(surface->format);
  painter.Clear(surface.get());
  const PictureLayout layout = common::FitPicture(600, 400);
  for (int y = 390; y < kPictureHeight; ++y) {
    const ColumnSpan written = painter.RepaintRow(canvas.data(), y, {590, 640}, layout, surface.get());
    EXPECT_EQ(written.left, y < 400 ? 590 : 0) << y;
    EXPECT_EQ(written.right, y < 400 ? 600 : 0) << y;
  }
  EXPECT_EQ(RgbAt(surface.get(), 599, 399), 0xFFFFFFu);
  EXPECT_EQ(RgbAt(surface.get(), 589, 399), 0u);
  EXPECT_EQ(RgbAt(surface.get(), 599, 389), 0u);
  // The whole row, as far as the window reaches.
  const ColumnSpan again = painter.RepaintRow(canvas.data(), 395, {0, 640}, layout, surface.get());
  EXPECT_EQ(again.left, 0);
  EXPECT_EQ(again.right, 600);
}

TEST(PictureRowTest, CentresTheTextScreenAndDrawsThePointerOnlyInGraphicsMode) {
  pc::Machine machine;
  std::vector<std::uint8_t> row(kPictureWidth);
  auto rowOf = [&](int y) {
    MakePictureRow(machine, true, PointerOf(machine), y, row.data());
    return row;
  };
  // Text mode: a blank screen whose first cell has a red background.
  machine.Write8(pc::kTextSegment, 1, 0x40);
  EXPECT_EQ(rowOf(39)[0], 0);  // the bar above the 400 rows
  EXPECT_EQ(rowOf(40)[0], 4);  // the first cell's background
  EXPECT_EQ(rowOf(440)[0], 0);

  machine.Video().SetMode(pc::kGraphicsMode);
  machine.Mouse().Reset();
  machine.Mouse().MoveTo(10, 10);
  EXPECT_NE(rowOf(13)[11], 15);  // hidden after the reset
  machine.Mouse().Show();
  EXPECT_EQ(rowOf(10)[10], 0);
  EXPECT_EQ(rowOf(13)[11], 15);
  // Only some columns asked for: those are made, the pointer over them.
  machine.Write8(pc::kGraphicsSegment, 13 * 80 + 2, 0xFF);  // pixels 16..23 white
  std::vector<std::uint8_t> part(kPictureWidth, 99);
  MakePictureRow(machine, true, PointerOf(machine), 13, part.data(), {11, 17});
  EXPECT_EQ(part[11], 15);
  EXPECT_EQ(part[16], 15);
  std::vector<std::uint8_t> whole(kPictureWidth);
  MakePictureRow(machine, true, PointerOf(machine), 13, whole.data());
  for (int x = 11; x < 17; ++x) EXPECT_EQ(part[static_cast<std::size_t>(x)], whole[static_cast<std::size_t>(x)]) << x;

  // Back to the text mode over a white graphics picture: the bars are black again.
  for (int p = 0; p < 4; ++p) std::fill_n(machine.VgaAdapter().MutablePlane(p), 80 * 480, std::uint8_t{0xFF});
  machine.Video().SetMode(pc::kTextMode);
  machine.Write8(pc::kTextSegment, 1, 0x40);
  for (const int y : {0, 39, 440, 479}) {
    const std::vector<std::uint8_t> bar = rowOf(y);
    for (int x = 0; x < kPictureWidth; ++x) ASSERT_EQ(bar[static_cast<std::size_t>(x)], 0) << x << "," << y;
  }
  EXPECT_EQ(rowOf(40)[0], 4);
  EXPECT_EQ(rowOf(439)[639], 0);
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
  const PictureLayout layout = common::FitPicture(surface->w, surface->h);
  ASSERT_EQ(common::WholeScaleOf(layout), 1);
  painter.PaintRow(canvas.data(), 0, layout, surface.get());
  auto colour = [&](int index) { return Value(surface.get(), pc::kDefaultPalette[static_cast<std::size_t>(index)]); };
  for (int x = 0; x < 512; ++x) EXPECT_EQ(PixelAt(surface.get(), x, 0), colour(canvas[static_cast<std::size_t>(x)])) << x;
  std::vector<std::uint8_t> other = Blank(12);
  const ColumnSpan written = painter.RepaintRow(other.data(), 0, {1, 4}, layout, surface.get());  // columns 1..3
  EXPECT_EQ(written.left, 1);
  EXPECT_EQ(written.right, 4);
  EXPECT_EQ(PixelAt(surface.get(), 0, 0), colour(canvas[0]));
  for (int x = 1; x < 4; ++x) EXPECT_EQ(PixelAt(surface.get(), x, 0), colour(12)) << x;
  EXPECT_EQ(PixelAt(surface.get(), 4, 0), colour(canvas[4]));
}

struct UpdateCase {
  int width;
  int height;
};

void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class PictureUpdateTest : public ::testing::TestWithParam<UpdateCase> {};

// WindowPicture::Update makes again only what changed, yet the window always
// shows what painting the whole picture shows, and the areas it returns
// cover every window pixel that changed.
TEST_P(PictureUpdateTest, ShowsTheWholePictureAndNamesEveryChange) {
  const UpdateCase& c = GetParam();
  SurfacePointer shown = MakeSurface(c.width, c.height, SDL_PIXELFORMAT_XRGB8888);
  SurfacePointer whole = MakeSurface(c.width, c.height, SDL_PIXELFORMAT_XRGB8888);
  SurfacePointer before = MakeSurface(c.width, c.height, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_TRUE(shown && whole && before) << SDL_GetError();
  const PictureLayout layout = common::FitPicture(c.width, c.height);
  SurfacePainter painter;
  painter.UseFormat(shown->format);
  SDL_FillRect(shown.get(), nullptr, SDL_MapRGB(shown->format, 1, 2, 3));  // what a new surface may hold
  SDL_FillRect(before.get(), nullptr, SDL_MapRGB(shown->format, 1, 2, 3));
  auto machine = std::make_unique<pc::Machine>();
  machine->Video().SetMode(pc::kGraphicsMode);
  WindowPicture picture;
  auto check = [&](const std::string& step, bool blink = true) {
    const std::vector<SDL_Rect> areas = picture.Update(*machine, blink, painter, layout, shown.get());
    WindowPicture fresh;
    fresh.Repaint(*machine, blink, painter, layout, whole.get());
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(PixelAt(shown.get(), x, y), PixelAt(whole.get(), x, y)) << step << ": (" << x << "," << y << ")";
        if (PixelAt(before.get(), x, y) == PixelAt(shown.get(), x, y)) continue;
        bool covered = false;
        for (const SDL_Rect& a : areas) covered = covered || (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h);
        ASSERT_TRUE(covered) << step << ": (" << x << "," << y << ") changed outside the areas";
      }
    }
    SDL_BlitSurface(shown.get(), nullptr, before.get(), nullptr);
  };
  check("first");
  // A byte written through the registers, then blocks.
  machine->Write8(pc::kGraphicsSegment, 200 * 80 + 7, 0xA5);
  check("one byte");
  pc::VideoBlock block;
  block.offset = 300 * 80 + 10;
  block.width = 12;
  block.rows = 20;
  block.value = 0x3C;
  machine->WriteVideoBlock(block);
  check("a block");
  EXPECT_TRUE(picture.Update(*machine, true, painter, layout, shown.get()).empty());
  // Two blocks far apart in columns, a look at the screen between them.
  block.offset = 100 * 80 + 2;
  block.width = 3;
  block.rows = 4;
  block.value = 0xF0;
  machine->WriteVideoBlock(block);
  static_cast<void>(machine->ScreenGeneration());
  block.offset = 102 * 80 + 70;
  block.value = 0x0F;
  machine->WriteVideoBlock(block);
  check("two blocks");
  // Every other row, and a block that runs past the row's end.
  block.offset = 400 * 80 + 60;
  block.width = 30;
  block.stride = 160;
  block.rows = 5;
  block.value = 0x99;
  machine->WriteVideoBlock(block);
  check("wide block");
  // The pointer shown, moved over the block, moved a little, hidden.
  machine->Mouse().MoveTo(100, 100);
  machine->Mouse().Reset();
  machine->Mouse().Show();
  check("pointer shown");
  machine->Mouse().MoveTo(84, 305);
  check("pointer moved");
  machine->Mouse().MoveTo(90, 300);
  machine->Write8(pc::kGraphicsSegment, 310 * 80 + 40, 0x18);
  check("pointer moved with a write");
  machine->Mouse().MoveTo(635, 475);
  check("pointer at the corner");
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
  machine->Write8(pc::kTextSegment, 2 * 80 * 2 + 1, 0x4F);
  check("text written");
  machine->Write8(pc::kTextSegment, 24 * 80 * 2 + 79 * 2, 'A');
  machine->Write8(pc::kTextSegment, 24 * 80 * 2 + 79 * 2 + 1, 0x8E);  // blinking yellow on black
  check("blinking text, shown");
  check("blinking text, hidden", false);
  check("blinking text, shown again");
  machine->Video().SetMode(pc::kGraphicsMode);
  machine->Write8(pc::kGraphicsSegment, 5, 0xFF);
  check("graphics again");
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureUpdateTest,
                         ::testing::Values(UpdateCase{640, 480}, UpdateCase{1400, 1000},  // scale 2 with bars
                                           UpdateCase{1366, 768},  // the exact fit, 1.6
                                           UpdateCase{1280, 800},  // the exact fit, 1.67
                                           UpdateCase{600, 400}));  // the top-left part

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
      const std::uint32_t rgb = ExpectedWindowRgb(vga, layout, wx, wy);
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
  WindowPicture picture;
  SurfacePainter painter;
  painter.UseFormat(surface->format);
  painter.Clear(surface.get());
  const PictureLayout layout = common::FitPicture(surface->w, surface->h);
  static_cast<void>(picture.Update(*machine, true, painter, layout, surface.get()));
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
    static_cast<void>(picture.Update(*machine, true, painter, layout, surface.get()));
    ExpectPlainPicture(*machine, surface.get(), layout, "round " + std::to_string(round));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, PlainPictureTest,
                         ::testing::Values(PlainPictureCase{SDL_PIXELFORMAT_XRGB8888, 640, 480},
                                           PlainPictureCase{SDL_PIXELFORMAT_ABGR8888, 640, 480},
                                           PlainPictureCase{SDL_PIXELFORMAT_ARGB8888, 1000, 700},  // bars, 1.46
                                           PlainPictureCase{SDL_PIXELFORMAT_XRGB8888, 1366, 768},  // 1.6
                                           PlainPictureCase{SDL_PIXELFORMAT_RGB24, 1280, 800},     // 1.67
                                           PlainPictureCase{SDL_PIXELFORMAT_RGB565, 1024, 768},
                                           PlainPictureCase{SDL_PIXELFORMAT_XRGB8888, 1920, 1080},  // scale 2
                                           PlainPictureCase{SDL_PIXELFORMAT_ABGR8888, 2560, 1440},  // scale 3
                                           PlainPictureCase{SDL_PIXELFORMAT_RGB24, 640, 480},
                                           PlainPictureCase{SDL_PIXELFORMAT_RGB565, 700, 500}));

}  // namespace
}  // namespace kestran::sdl
