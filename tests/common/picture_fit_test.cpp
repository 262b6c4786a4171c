// The picture's place on a screen or canvas of any size, and the pointer
// mapped back from the device pixels: the rule both the window host and the
// web page follow.
#include "hosts/common/picture_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kestran::common {

// Found by the test's messages beside the type.
void PrintTo(const PictureFit& fit, std::ostream* out) {
  *out << fit.width << "x" << fit.height << " at (" << fit.left << ", " << fit.top << ")";
}
void PrintTo(const PicturePixel& pixel, std::ostream* out) { *out << "(" << pixel.x << ", " << pixel.y << ")"; }

namespace {

struct RoomCase {
  const char* what;
  int width;
  int height;
  PictureFit expected;
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.what << " " << c.width << "x" << c.height; }

class FitPictureTest : public ::testing::TestWithParam<RoomCase> {};

TEST_P(FitPictureTest, LargestFourByThreePictureWholeWhenItFillsEnough) {
  const RoomCase& c = GetParam();
  EXPECT_EQ(FitPicture(c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, FitPictureTest,
    ::testing::Values(RoomCase{"exactly 1x", 640, 480, {0, 0, 640, 480}},
                      RoomCase{"1080p: 2x fills 89 %", 1920, 1080, {320, 60, 1280, 960}},
                      RoomCase{"1366x768: 1x fills 62 %, the exact fit", 1366, 768, {171, 0, 1024, 768}},
                      RoomCase{"1280x800: the exact fit, 1066.7 wide to the nearest", 1280, 800, {106, 0, 1067, 800}},
                      RoomCase{"1600x900: the exact fit", 1600, 900, {200, 0, 1200, 900}},
                      RoomCase{"2x fills exactly 80 %", 1920, 1200, {320, 120, 1280, 960}},
                      RoomCase{"2x one row short of 80 %", 1920, 1201, {159, 0, 1601, 1201}},
                      RoomCase{"1440p: 3x", 2560, 1440, {320, 0, 1920, 1440}},
                      RoomCase{"2160p: 4x fills 89 %", 3840, 2160, {640, 120, 2560, 1920}},
                      RoomCase{"5:4, bars above and below", 1280, 1024, {0, 32, 1280, 960}},
                      RoomCase{"narrower than 4:3, the width decides", 1279, 960, {0, 0, 1279, 959}},
                      RoomCase{"portrait: the exact fit across", 1080, 1920, {0, 555, 1080, 810}},
                      RoomCase{"smaller than 1x: its top-left part", 500, 300, {0, 0, 640, 480}},
                      RoomCase{"no room at all", 0, 0, {0, 0, 640, 480}}));

// A window opened at an exact fit is its own exact fit: no bar of one pixel.
TEST(FitPictureTest, ExactFitIsItsOwnFit) {
  for (int height = 481; height < 1600; ++height) {
    const PictureFit fit = FitPicture(4000, height);
    if (WholeScaleOf(fit) != 0) continue;
    ASSERT_EQ(FitPicture(fit.width, fit.height), (PictureFit{0, 0, fit.width, fit.height})) << height;
  }
}

TEST(PictureAtScaleTest, CentredOrFromTheTopLeftWhereTooLarge) {
  EXPECT_EQ(PictureAtScale(2, 1920, 1080), (PictureFit{320, 60, 1280, 960}));
  EXPECT_EQ(PictureAtScale(2, 1280, 800), (PictureFit{0, 0, 1280, 960}));
  EXPECT_EQ(PictureAtScale(0, 800, 600), (PictureFit{80, 60, 640, 480}));
  EXPECT_EQ(LargestWholeScale(1366, 768), 1);
  EXPECT_EQ(LargestWholeScale(1920, 1080), 2);
  EXPECT_EQ(LargestWholeScale(639, 480), 0);
  EXPECT_EQ(WholeScaleOf(FitPicture(1920, 1080)), 2);
  EXPECT_EQ(WholeScaleOf(FitPicture(1366, 768)), 0);
}

struct PointCase {
  int roomWidth;
  int roomHeight;
  int deviceX;
  int deviceY;
  PicturePixel expected;
};

void PrintTo(const PointCase& c, std::ostream* out) {
  *out << "(" << c.deviceX << ", " << c.deviceY << ") on " << c.roomWidth << "x" << c.roomHeight;
}

class PicturePixelTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(PicturePixelTest, DevicePixelLandsOnThePictureBlockHoldingIt) {
  const PointCase& c = GetParam();
  EXPECT_EQ(PicturePixelAt(FitPicture(c.roomWidth, c.roomHeight), c.deviceX, c.deviceY), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EdgePoints, PicturePixelTest,
    ::testing::Values(
        // 1x: one for one.
        PointCase{640, 480, 0, 0, {0, 0}}, PointCase{640, 480, 639, 479, {639, 479}},
        // 2x at (320, 60): both pixels of a block, and the next block's first.
        PointCase{1920, 1080, 320, 60, {0, 0}}, PointCase{1920, 1080, 321, 61, {0, 0}},
        PointCase{1920, 1080, 322, 62, {1, 1}}, PointCase{1920, 1080, 1599, 1019, {639, 479}},
        // 1.6x at (171, 0): blocks of 2, 1, 2, ... device pixels.
        PointCase{1366, 768, 171, 0, {0, 0}}, PointCase{1366, 768, 172, 1, {0, 0}},
        PointCase{1366, 768, 173, 2, {1, 1}}, PointCase{1366, 768, 174, 3, {2, 2}},
        PointCase{1366, 768, 175, 4, {2, 2}}, PointCase{1366, 768, 176, 5, {3, 3}},
        PointCase{1366, 768, 1192, 765, {638, 478}}, PointCase{1366, 768, 1193, 766, {639, 479}},
        PointCase{1366, 768, 1194, 767, {639, 479}},
        // 1.667x at (106, 0).
        PointCase{1280, 800, 106, 0, {0, 0}}, PointCase{1280, 800, 107, 1, {0, 0}},
        PointCase{1280, 800, 108, 2, {1, 1}}, PointCase{1280, 800, 109, 3, {2, 2}},
        PointCase{1280, 800, 110, 4, {2, 2}},
        PointCase{1280, 800, 1172, 799, {639, 479}},
        // Beside the picture: the nearest edge pixel.
        PointCase{1920, 1080, 10, 500, {0, 220}}, PointCase{1920, 1080, 1900, 1075, {639, 479}},
        PointCase{1366, 768, 170, -5, {0, 0}}, PointCase{1366, 768, 1195, 900, {639, 479}},
        PointCase{1366, 768, -2147483648LL, 2147483647LL, {0, 479}}));

// Every room from 640 to 2600 device pixels across: the picture's columns
// tile its device pixels in blocks of two neighbouring sizes, and every
// device pixel maps back to the column whose block holds it (rows alike).
TEST(PictureBlocksTest, TileThePictureEvenlyAndMapBackExactly) {
  for (int width = 640; width <= 2600; ++width) {
    const PictureFit fit{7, 3, width, width * 3 / 4};
    ASSERT_EQ(PictureColumnStart(fit, 0), fit.left);
    ASSERT_EQ(PictureColumnStart(fit, kPictureWidth), fit.left + fit.width);
    ASSERT_EQ(PictureRowStart(fit, 0), fit.top);
    ASSERT_EQ(PictureRowStart(fit, kPictureHeight), fit.top + fit.height);
    const int narrow = width / kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) {
      const int start = PictureColumnStart(fit, x);
      const int end = PictureColumnStart(fit, x + 1);
      ASSERT_TRUE(end - start == narrow || end - start == narrow + 1) << width << " column " << x;
      for (int device = start; device < end; ++device) {
        ASSERT_EQ(PicturePixelAt(fit, device, fit.top).x, x) << width << " device " << device;
      }
    }
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int device = PictureRowStart(fit, y); device < PictureRowStart(fit, y + 1); ++device) {
        ASSERT_EQ(PicturePixelAt(fit, fit.left, device).y, y) << fit.height << " device row " << device;
      }
    }
  }
}

// The two sizes are spread evenly: no more than two blocks of one size in a
// row where the other size is as common (1.5x here).
TEST(PictureBlocksTest, SpreadsTheLargerBlocksEvenly) {
  const PictureFit fit{0, 0, 960, 720};
  std::vector<int> widths;
  for (int x = 0; x < kPictureWidth; ++x) widths.push_back(PictureColumnStart(fit, x + 1) - PictureColumnStart(fit, x));
  for (std::size_t x = 0; x + 2 < widths.size(); x += 2) {
    EXPECT_NE(widths[x], widths[x + 1]) << "column " << x;
  }
}

}  // namespace
}  // namespace kestran::common
