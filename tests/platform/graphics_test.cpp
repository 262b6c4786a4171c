// Lines, outlines, fills and image puts, checked pixel by pixel over a
// background where every pixel differs from its neighbours.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "screen_rig.h"

namespace kestran {
namespace {

using testing::Pattern;
using testing::ScreenRig;

// Each test starts in graphics mode on the painted pattern. Expectations fall back to Pattern(x,
// y) outside the drawn shape, so a pixel touched by mistake fails the test just as a missing one
// does.
class GraphicsTest : public ::testing::Test {
 protected:
  GraphicsTest() {
    rig.Graphics();
    rig.PaintPattern();
  }
  ScreenRig rig;
};

// --- FillBox -------------------------------------------------------------------

struct Rectangle {
  const char* name;
  std::int16_t x1, y1, x2, y2;
};

class FillBoxTest : public GraphicsTest, public ::testing::WithParamInterface<Rectangle> {};

TEST_P(FillBoxTest, FillsExactlyTheClippedRectangleInEitherCornerOrder) {
  const Rectangle r = GetParam();
  // The sides are sorted but not clipped: a rectangle from x = -5 to 3 simply matches the screen's
  // x = 0 to 3.
  const int left = std::min(r.x1, r.x2), right = std::max(r.x1, r.x2);
  const int top = std::min(r.y1, r.y2), bottom = std::max(r.y1, r.y2);
  auto expected = [&](int x, int y) {
    return x >= left && x <= right && y >= top && y <= bottom ? colour::kLightCyan : Pattern(x, y);
  };
  FillBox(rig.state, r.x1, r.y1, r.x2, r.y2, colour::kLightCyan);
  EXPECT_TRUE(rig.ScreenIs(expected));
  EXPECT_TRUE(rig.RegistersAtDefaults());

  // Without a fresh background the first fill would still be there, and a second call that drew
  // nothing would pass.
  rig.PaintPattern();
  FillBox(rig.state, r.x2, r.y2, r.x1, r.y1, colour::kLightCyan);
  EXPECT_TRUE(rig.ScreenIs(expected));
}

// The cases vary how the sides meet the bytes of a row. x = 9 to 12 needs the single mask 78h; 6
// to 9 needs 03h and then C0h; 16 to 623 is whole bytes only. A fill from x = 640 must draw
// nothing, though that byte offset is the start of the next row.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, FillBoxTest,
    ::testing::Values(Rectangle{"BelowRightFirst", 50, 60, 10, 20}, Rectangle{"MixedCorners", 10, 60, 50, 20},
                      Rectangle{"InsideOneByte", 9, 5, 12, 7}, Rectangle{"AcrossTwoBytes", 6, 5, 9, 5},
                      Rectangle{"OnePixel", 333, 222, 333, 222}, Rectangle{"ByteAligned", 16, 16, 623, 463},
                      Rectangle{"OffTopLeft", -5, -7, 3, 2}, Rectangle{"OffBottomRight", 630, 470, 700, 500},
                      Rectangle{"WiderThanTheScreen", -100, 100, 800, 101},
                      Rectangle{"WhollyOff", 640, 10, 700, 20}, Rectangle{"WhollyAbove", 10, -30, 20, -1}),
    [](const auto& param) { return std::string(param.param.name); });

// --- DrawBox -------------------------------------------------------------------

TEST_F(GraphicsTest, DrawBoxDrawsTheFourEdgesAndLeavesTheInside) {
  DrawBox(rig.state, 45, 40, 3, 10, colour::kWhite);
  EXPECT_TRUE(rig.ScreenIs([](int x, int y) {
    // Both conditions are needed: `onEdge` alone would be true along the whole of column 3 or row
    // 10, far beyond the box.
    const bool inRange = x >= 3 && x <= 45 && y >= 10 && y <= 40;
    const bool onEdge = x == 3 || x == 45 || y == 10 || y == 40;
    return inRange && onEdge ? colour::kWhite : Pattern(x, y);
  }));
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

TEST_F(GraphicsTest, DrawBoxPartlyOffTheScreenDrawsTheEdgesThatAreOnIt) {
  // The top side at y = -4 and the right side at x = 650 are off the screen. What remains is the
  // left side from y = 0 to 20 and the bottom from x = 620 to 639; the cut must not be closed with
  // a new edge.
  DrawBox(rig.state, 620, -4, 650, 20, colour::kRed);
  EXPECT_TRUE(rig.ScreenIs([](int x, int y) {
    const bool edge = (x == 620 && y <= 20) || (y == 20 && x >= 620);
    return edge ? colour::kRed : Pattern(x, y);
  }));
}

// The edges wherever the sides fall: in one byte, in bytes side by side, up
// to seven bytes apart (both sides in one pass) and further, an icon's frame,
// lines and single pixels, and every edge of the screen.
class DrawBoxTest : public GraphicsTest, public ::testing::WithParamInterface<Rectangle> {};

TEST_P(DrawBoxTest, DrawsExactlyTheEdgesOnTheScreen) {
  const Rectangle r = GetParam();
  const int left = std::min(r.x1, r.x2), right = std::max(r.x1, r.x2);
  const int top = std::min(r.y1, r.y2), bottom = std::max(r.y1, r.y2);
  DrawBox(rig.state, r.x1, r.y1, r.x2, r.y2, colour::kLightMagenta);
  EXPECT_TRUE(rig.ScreenIs([&](int x, int y) {
    const bool inRange = x >= left && x <= right && y >= top && y <= bottom;
    // For a box one or two pixels high or wide every pixel in range is an edge, so the same rule
    // also describes lines and single pixels.
    const bool onEdge = x == left || x == right || y == top || y == bottom;
    return inRange && onEdge ? colour::kLightMagenta : Pattern(x, y);
  }));
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

// x = 1 and 62 are in bytes 0 and 7; 1 and 70 are in bytes 0 and 8, just past the limit for a
// single pass. RoundTheScreen has all its sides one pixel outside, so nothing may be drawn. FarOff
// spans 60000 pixels, more than 16 signed bits hold, so a width worked out in that type would
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Boxes, DrawBoxTest,
    ::testing::Values(Rectangle{"IconFrame", 103, 91, 136, 124}, Rectangle{"OneByte", 10, 10, 14, 30},
                      Rectangle{"NeighbourBytes", 6, 10, 9, 30}, Rectangle{"SevenBytesApart", 1, 5, 62, 9},
                      Rectangle{"EightBytesApart", 1, 5, 70, 9}, Rectangle{"WholeWidth", 0, 0, 639, 479},
                      Rectangle{"Flat", 20, 50, 90, 50}, Rectangle{"Upright", 33, 5, 33, 70},
                      Rectangle{"TwoRows", 20, 50, 90, 51}, Rectangle{"OnePixel", 7, 7, 7, 7},
                      Rectangle{"OffTheLeft", -20, 10, 30, 40}, Rectangle{"OffTheTop", 50, -9, 100, 40},
                      Rectangle{"OffTheBottom", 50, 470, 100, 500}, Rectangle{"OffTheRight", 600, 10, 700, 40},
                      Rectangle{"RoundTheScreen", -1, -1, 640, 480}, Rectangle{"FarOff", -30000, -30000, 30000, 30000},
                      Rectangle{"WhollyOff", 700, 10, 800, 20}),
    [](const auto& param) { return std::string(param.param.name); });

// --- DrawLine ------------------------------------------------------------------

struct LineCase {
  const char* name;
  std::int16_t x1, x2;
  LineStyle style;
};

class DrawLineTest : public GraphicsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLineTest, AppliesTheStyleFromTheLeftEnd) {
  const LineCase line = GetParam();
  constexpr int kY = 77;
  const int left = std::min(line.x1, line.x2), right = std::max(line.x1, line.x2);
  DrawLine(rig.state, line.x1, kY, line.x2, kY, colour::kYellow, line.style);
  EXPECT_TRUE(rig.ScreenIs([&](int x, int y) {
    if (y != kY || x < left || x > right) return Pattern(x, y);
    // Bit 15 belongs to the line's leftmost pixel and the style repeats every 16 pixels. From x =
    // 3, style 8000h sets 3, 19, 35, 51 and 67, while 0001h sets 18, 34, 50 and 66. Pixels whose
    // bit is clear keep the background.
    const bool set = (line.style >> (15 - (x - left) % 16) & 1) != 0;
    return set ? colour::kYellow : Pattern(x, y);
  }));
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

// F0C3h reads differently from its two ends, so the right-to-left case fails if the style is
// counted from the first point given instead of from the smaller x.
INSTANTIATE_TEST_SUITE_P(
    Styles, DrawLineTest,
    ::testing::Values(LineCase{"Solid", 5, 44, kSolidLine}, LineCase{"Alternate", 5, 44, 0xAAAA},
                      LineCase{"FirstOfSixteen", 3, 70, 0x8000}, LineCase{"LastOfSixteen", 3, 70, 0x0001},
                      LineCase{"Empty", 5, 44, 0x0000}, LineCase{"GivenRightToLeft", 44, 5, 0xF0C3},
                      LineCase{"OnePixel", 9, 9, kSolidLine}, LineCase{"WholeRow", 0, 639, 0xCCCC}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GraphicsTest, DrawLineOffTheLeftEdgeKeepsThePatternOfTheWholeLine) {
  // Pixel k = 0 is at x = -10, off the screen; k = 16 is at x = 6.
  DrawLine(rig.state, -10, 3, 40, 3, colour::kBlue, 0x8000);
  // The first of these lines is cut after x = 639 in the last row; the second lies one row below
  // the screen and must leave no trace.
  DrawLine(rig.state, 630, 479, 660, 479, colour::kBlue, kSolidLine);
  DrawLine(rig.state, 0, 480, 639, 480, colour::kBlue, kSolidLine);
  EXPECT_TRUE(rig.ScreenIs([](int x, int y) {
    // `int{}` gives all the returns one type, which a lambda without a declared return type
    // requires.
    if (y == 3 && (x == 6 || x == 22 || x == 38)) return int{colour::kBlue};
    if (y == 479 && x >= 630) return int{colour::kBlue};
    return Pattern(x, y);
  }));
}

TEST_F(GraphicsTest, DrawLineSlopedCoversBothEndsFromTheSmallerX) {
  // The system draws only horizontal lines; a sloped one still runs end to end.
  DrawLine(rig.state, 20, 10, 10, 20, colour::kWhite, 0xAAAA);
  EXPECT_TRUE(rig.ScreenIs([](int x, int y) {
    const int k = x - 10;
    const bool onLine = x >= 10 && x <= 20 && x + y == 30;
    return onLine && k % 2 == 0 ? colour::kWhite : Pattern(x, y);
  }));
}

// --- PutImage --------------------------------------------------------------------

using ImagePixels = std::function<int(int, int)>;  // column, row

// Builds an image with a four-byte header, width then height, low byte first. The header does not
// affect the pixels: 32 by 32 are stored whatever sizes are given, which lets a test pair a false
// header with a full picture.
TileImage MakeImage(const ImagePixels& colourAt, std::uint16_t width = 32, std::uint16_t height = 32) {
  TileImage image;
  image.bytes[0] = static_cast<std::uint8_t>(width & 0xFF);
  image.bytes[1] = static_cast<std::uint8_t>(width >> 8);
  image.bytes[2] = static_cast<std::uint8_t>(height & 0xFF);
  image.bytes[3] = static_cast<std::uint8_t>(height >> 8);
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      const int c = colourAt(column, row);
      for (int plane = 0; plane < 4; ++plane) {
        if ((c >> plane & 1) == 0) continue;
        // A row is 16 bytes, four for each plane in turn, with the leftmost pixel in bit 7. Colour
        // 5 in column 9 sets 40h in byte 1 for plane 0 and in byte 9 for plane 2. Bits are only
        // ever set, so the image has to start out zeroed.
        std::uint8_t& byte = image.Row(row)[plane * 4 + column / 8];
        byte = static_cast<std::uint8_t>(byte | (0x80 >> (column % 8)));
      }
    }
  }
  return image;
}

// All sixteen colours in every row, different from row to row and from the background.
int ImageColour(int column, int row) { return (column * 3 + row * 7 + 5) & 15; }

// The screen with the image's pixels put at (x, y), combined by `combine`.
std::function<int(int, int)> WithImage(int atX, int atY, const std::function<int(int, int)>& combine) {
  // Captured by value: `combine` is usually bound to a temporary made from the caller's lambda,
  // and a reference to it would dangle once the returned function is used.
  return [=](int x, int y) {
    const int column = x - atX, row = y - atY;
    if (column < 0 || column > 31 || row < 0 || row > 31) return Pattern(x, y);
    return combine(Pattern(x, y), ImageColour(column, row));
  };
}

class CountingHost : public testing::RecordingHost {
 public:
  using RecordingHost::RecordingHost;
  void ImagePut(pc::Machine&) override { ++imagesPut; }
  int imagesPut = 0;
};

// The parameter is the image's left x. Each test uses its own fixed y.
class PutImageTest : public GraphicsTest, public ::testing::WithParamInterface<int> {};

TEST_P(PutImageTest, ReplaceSetsExactlyTheImagesPixels) {
  const int x = GetParam();
  PutImage(rig.state, static_cast<std::int16_t>(x), 41, MakeImage(ImageColour), PutMode::Replace);
  EXPECT_TRUE(rig.ScreenIs(WithImage(x, 41, [](int, int image) { return image; })));
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

TEST_P(PutImageTest, XorCombinesWithTheScreen) {
  const int x = GetParam();
  PutImage(rig.state, static_cast<std::int16_t>(x), 100, MakeImage(ImageColour), PutMode::Xor);
  // The expected colour is computed from the pattern, so a put that combined with anything but the
  // pixel already on the screen would fail.
  EXPECT_TRUE(rig.ScreenIs(WithImage(x, 100, [](int screen, int image) { return screen ^ image; })));
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

TEST_P(PutImageTest, ReplaceThenXorAtTheSamePlaceLeavesABlackSquare) {
  const int x = GetParam();
  const TileImage image = MakeImage(ImageColour);
  PutImage(rig.state, static_cast<std::int16_t>(x), 448, image, PutMode::Replace);
  // The second put needs the first one's result: each pixel then holds the image's own colour, and
  // c ^ c is 0. At y = 448 the image ends exactly on the last row, 479.
  PutImage(rig.state, static_cast<std::int16_t>(x), 448, image, PutMode::Xor);
  EXPECT_TRUE(rig.ScreenIs(WithImage(x, 448, [](int, int) { return 0; })));
}

// Byte-aligned, each bit offset within a byte, and against the right edge.
INSTANTIATE_TEST_SUITE_P(Columns, PutImageTest, ::testing::Values(0, 64, 1, 3, 7, 9, 13, 608, 605));

TEST_F(GraphicsTest, PutImageTellsTheHostOncePerImage) {
  // The put goes through `rig.state`, so the count depends on this host having taken over the
  // rig's machine when it was constructed.
  CountingHost counting(rig.machine);
  PutImage(rig.state, 8, 8, MakeImage(ImageColour), PutMode::Replace);
  PutImage(rig.state, 9, 8, MakeImage(ImageColour), PutMode::Xor);
  EXPECT_EQ(counting.imagesPut, 2);
}

TEST_F(GraphicsTest, PutImageDrawsAnyHeaderAsThe32By32PictureItHolds) {
  // Too small, zero and the largest 16-bit sizes: a put that trusted the header would draw a part,
  // nothing, or run far past the 32 rows. The pattern is repainted for each, so an earlier picture
  // cannot pass for a later one.
  for (const auto& [width, height] : {std::pair<std::uint16_t, std::uint16_t>{16, 16}, {0, 0}, {0xFFFF, 0xFFFF}}) {
    rig.PaintPattern();
    PutImage(rig.state, 203, 50, MakeImage(ImageColour, width, height), PutMode::Replace);
    EXPECT_TRUE(rig.ScreenIs(WithImage(203, 50, [](int, int image) { return image; })))
        << "width " << width << ", height " << height;
  }
}

TEST_F(GraphicsTest, PutImagePartlyOffTheScreenDropsTheOuterPixelsWithoutWrapping) {
  // Callers never do this; a damaged record must still not spill into the next row.
  PutImage(rig.state, 620, 470, MakeImage(ImageColour), PutMode::Replace);
  // From (-5, -3) the first five columns and three rows are lost: image pixel (5, 3) appears at
  // (0, 0) and pixel (31, 31) at (26, 28).
  PutImage(rig.state, -5, -3, MakeImage(ImageColour), PutMode::Replace);
  EXPECT_TRUE(rig.ScreenIs([](int x, int y) {
    if (x >= 620 && y >= 470) return ImageColour(x - 620, y - 470);
    if (x <= 26 && y <= 28) return ImageColour(x + 5, y + 3);
    return Pattern(x, y);
  }));
  // Nor does it reach the planes' memory beyond the screen.
  for (int plane = 0; plane < 4; ++plane) {
    // The screen uses 80 * 480 = 38400 bytes of each plane. The count demands that every byte
    // after them is zero, so rows past 479 must be dropped and not stored out of sight.
    const std::uint8_t* bytes = rig.machine.VgaAdapter().Plane(plane);
    EXPECT_EQ(std::count(bytes + 80 * 480, bytes + pc::Vga::kPlaneSize, 0), pc::Vga::kPlaneSize - 80 * 480);
  }
}

// The put as a program's loop writes it, a byte at a time through the ports
// and the A000h window: an aligned Replace wholly on the screen copies each
// plane's bytes; any other put takes each screen byte that holds a pixel of
// the image through the bit mask of those pixels, read first (Xor through
// the graphics controller's function). Then the registers go back to their defaults.
void PutByBytes(pc::Machine& machine, int x, int y, const TileImage& image, PutMode mode) {
  // The graphics controller is reached through an index port and a data port, so the index has to
  // go out first. It also stays selected afterwards, which SameMachines can see.
  auto graphics = [&](std::uint8_t index, std::uint8_t value) {
    machine.Out(0x3CE, index);
    machine.Out(0x3CF, value);
  };
  auto pixelBit = [&](int row, int column, int plane) {
    return image.Row(row)[plane * 4 + column / 8] >> (7 - column % 8) & 1;
  };
  // x = 608 is the last column that allows the plain copy, since 608 + 31 = 639. The choice shows
  // in the result: the copy reads nothing from the screen, so it leaves the latches as they were.
  const bool copy = mode == PutMode::Replace && x % 8 == 0 && x >= 0 && y >= 0 && x + 31 <= 639 && y + 31 <= 479;
  // 18h in register 3 makes the adapter combine each written byte with the latches by XOR.
  if (mode == PutMode::Xor) graphics(3, 0x18);
  for (int plane = 0; plane < 4; ++plane) {
    machine.Out(0x3C4, 2);
    // The map mask lets writes through to this one plane, so the image can be written plane after
    // plane at the same addresses.
    machine.Out(0x3C5, static_cast<std::uint8_t>(1 << plane));
    for (int screenY = std::max(y, 0); screenY <= std::min(y + 31, 479); ++screenY) {
      for (int byte = 0; byte < 80; ++byte) {
        std::uint8_t mask = 0, data = 0;
        for (int bit = 0; bit < 8; ++bit) {
          // The image column under this screen bit. With x = 67, byte 8 holds columns 0 to 4 in
          // its low five bits, mask 1Fh. With x = -5, byte 0 holds columns 5 to 12, mask FFh.
          const int column = byte * 8 + bit - x;
          if (column < 0 || column > 31) continue;
          mask = static_cast<std::uint8_t>(mask | 0x80 >> bit);
          if (pixelBit(screenY - y, column, plane)) data = static_cast<std::uint8_t>(data | 0x80 >> bit);
        }
        // Bytes without a pixel of the image are not even read, so an image wholly off the screen
        // leaves planes and latches alone.
        if (mask == 0) continue;
        const auto offset = static_cast<std::uint16_t>(screenY * 80 + byte);
        if (!copy) {
          // The read must come before the write: it loads the latches, which supply the bits
          // outside the mask and the screen's side of the XOR. Without it the neighbouring pixels
          // would take on whatever byte was read last. The value returned is not needed.
          graphics(8, mask);
          static_cast<void>(machine.Read8(pc::kGraphicsSegment, offset));
        }
        machine.Write8(pc::kGraphicsSegment, offset, data);
      }
    }
  }
  // This happens even when nothing was drawn. The order counts too: it leaves index 8 selected in
  // the graphics controller and index 2 in the sequencer, and SameMachines compares those ports.
  graphics(5, 0);
  graphics(3, 0);
  graphics(1, 0);
  graphics(8, 0xFF);
  machine.Out(0x3C4, 2);
  machine.Out(0x3C5, 0x0F);
}

// The same planes, registers and latches (write mode 1 stores the latches as they are).
::testing::AssertionResult SameMachines(pc::Machine& a, pc::Machine& b) {
  // The registers and ports are compared first, because the latch probe below changes the graphics
  // index and register 5.
  for (int index = 0; index < 16; ++index) {
    if (a.VgaAdapter().GraphicsRegister(index) != b.VgaAdapter().GraphicsRegister(index)) {
      return ::testing::AssertionFailure() << "graphics register " << index;
    }
  }
  for (const std::uint16_t port : {std::uint16_t{0x3C4}, std::uint16_t{0x3C5}, std::uint16_t{0x3CE}}) {
    if (a.In(port) != b.In(port)) return ::testing::AssertionFailure() << "port " << port;
  }
  // Latches cannot be read directly, so each machine stores its own at FFFFh, beyond the visible
  // 38400 bytes, where the plane comparison finds them. The data byte is ignored in this mode. All
  // four planes must be enabled, as a put leaves them. Both machines are altered, so they are not
  // fit for another comparison.
  for (pc::Machine* machine : {&a, &b}) {
    machine->Out(0x3CE, 5);
    machine->Out(0x3CF, 0x01);
    machine->Write8(pc::kGraphicsSegment, 0xFFFF, 0);
  }
  for (int plane = 0; plane < 4; ++plane) {
    const std::uint8_t* left = a.VgaAdapter().Plane(plane);
    const std::uint8_t* right = b.VgaAdapter().Plane(plane);
    for (int i = 0; i < pc::Vga::kPlaneSize; ++i) {
      if (left[i] != right[i]) {
        return ::testing::AssertionFailure() << (i == 0xFFFF ? "latch of plane " : "plane ") << plane << " byte " << i;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PutImageBytes, LeavesThePlanesLatchesAndRegistersOfTheByteLoop) {
  struct Place {
    int x, y;
  };
  // Aligned places wholly on the screen take the copy; (616, 457) is aligned but runs off, so it
  // does not. At x = -31 or 639 one column remains, and at x = -32 or 640 none. At y = -31 or 479
  // one row remains, and at y = -32 or 480 none.
  const Place places[] = {
      {0, 16},    {64, 64},   {608, 448}, {67, 64},  {1, 0},     {605, 100}, {639, 200}, {-5, -3}, {-8, 40},
      {-25, 50},  {-31, 60},  {-32, 70},  {640, 80}, {100, -31}, {100, -32}, {200, 470}, {203, 479},
      {300, 480}, {616, 457}, {0, 448},   {7, 449},
  };
  const TileImage image = MakeImage(ImageColour);
  for (PutMode mode : {PutMode::Replace, PutMode::Xor}) {
    for (const Place& place : places) {
      // A new pair for every place and mode, since the comparison itself changes registers and
      // memory.
      ScreenRig fast, bytes;
      for (ScreenRig* rig : {&fast, &bytes}) {
        rig->Graphics();
        rig->PaintPattern();
        // With latches left at zero, a put that wrongly loaded or cleared them could go unnoticed.
        static_cast<void>(rig->machine.Read8(pc::kGraphicsSegment, 1234));  // latches that are not zero
      }
      PutImage(fast.state, static_cast<std::int16_t>(place.x), static_cast<std::int16_t>(place.y), image, mode);
      PutByBytes(bytes.machine, place.x, place.y, image, mode);
      EXPECT_TRUE(SameMachines(fast.machine, bytes.machine))
          << (mode == PutMode::Xor ? "Xor" : "Replace") << " at " << place.x << ", " << place.y;
    }
  }
}

}  // namespace
}  // namespace kestran
