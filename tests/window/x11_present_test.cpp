// The direct way to the X server: which visuals it takes (and in which pixel
// format it paints for them), the rows it paints at a time, and that any
// other driver keeps SDL's surface. The pixels it sends are read back from a
// real X server by x11_window_check.cpp.
#include "hosts/sdl/x11_present.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestran::sdl {
namespace {

// One visual as the server would describe it, with the SDL format expected for it. The facts run
// in the order depth, class, red, green and blue masks, then bits per pixel.
struct VisualCase {
  const char* name;
  X11VisualFacts facts;
  Uint32 expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VisualCase; without it a failing case would be listed as raw bytes.
void PrintTo(const VisualCase& c, std::ostream* out) { *out << c.name; }

class X11FormatTest : public ::testing::TestWithParam<VisualCase> {};

TEST_P(X11FormatTest, TakesOnlyThirtyTwoBitPixelsWithEightBitChannels) {
  // The comparison alone would print the formats as bare numbers, so the name of the one returned
  // is added.
  EXPECT_EQ(X11PixelFormatFor(GetParam().facts), GetParam().expected)
      << SDL_GetPixelFormatName(X11PixelFormatFor(GetParam().facts));
}

constexpr auto kTrue = X11VisualClass::kTrueColor;
constexpr auto kDirect = X11VisualClass::kDirectColor;
// The answer for a refused visual: no format to paint in.
constexpr Uint32 kSurface = SDL_PIXELFORMAT_UNKNOWN;

// Most refused cases change one fact of an accepted one, so a failure points at the check that
// went missing. The depth 24 colour map has the masks of the usual visual and differs only by
// class. The gapped green, 0x0100FD00, has eight bits set, so counting bits is not enough: they
// must also be adjacent. At depth 32 the byte no mask covers becomes alpha, 0xFF000000 giving ARGB
// and 0xFF giving RGBA.
INSTANTIATE_TEST_SUITE_P(
    Visuals, X11FormatTest,
    ::testing::Values(
        VisualCase{"the usual depth 24", {24, kTrue, 0xFF0000, 0xFF00, 0xFF, 32}, SDL_PIXELFORMAT_XRGB8888},
        VisualCase{"Xvfb's DirectColor", {24, kDirect, 0xFF0000, 0xFF00, 0xFF, 32}, SDL_PIXELFORMAT_XRGB8888},
        VisualCase{"blue high", {24, kTrue, 0xFF, 0xFF00, 0xFF0000, 32}, SDL_PIXELFORMAT_XBGR8888},
        VisualCase{"depth 32: alpha painted opaque", {32, kTrue, 0xFF0000, 0xFF00, 0xFF, 32}, SDL_PIXELFORMAT_ARGB8888},
        VisualCase{"depth 32, alpha low", {32, kTrue, 0xFF000000, 0xFF0000, 0xFF00, 32}, SDL_PIXELFORMAT_RGBA8888},
        VisualCase{"depth 24 packed in 3 bytes", {24, kTrue, 0xFF0000, 0xFF00, 0xFF, 24}, kSurface},
        VisualCase{"no pixmap format for the depth", {24, kTrue, 0xFF0000, 0xFF00, 0xFF, 0}, kSurface},
        VisualCase{"depth 16", {16, kTrue, 0xF800, 0x7E0, 0x1F, 16}, kSurface},
        VisualCase{"depth 16 in 32 bits", {16, kTrue, 0xF800, 0x7E0, 0x1F, 32}, kSurface},
        VisualCase{"depth 30, ten-bit channels", {30, kTrue, 0x3FF00000, 0xFFC00, 0x3FF, 32}, kSurface},
        VisualCase{"depth 8 colour map", {8, X11VisualClass::kPseudoColor, 0, 0, 0, 8}, kSurface},
        VisualCase{"depth 24 colour map", {24, X11VisualClass::kPseudoColor, 0xFF0000, 0xFF00, 0xFF, 32}, kSurface},
        VisualCase{"grey", {24, X11VisualClass::kStaticGray, 0xFF0000, 0xFF00, 0xFF, 32}, kSurface},
        VisualCase{"channels that overlap", {24, kTrue, 0xFF0000, 0xFF8000, 0xFF, 32}, kSurface},
        VisualCase{"a channel with a gap", {32, kTrue, 0xFF0000, 0x0100FD00, 0xFF, 32}, kSurface},
        VisualCase{"a channel above depth 24", {24, kTrue, 0xFF000000, 0xFF00, 0xFF, 32}, kSurface},
        VisualCase{"masks beyond 32 bits", {32, kTrue, 0xFF00000000, 0xFF00, 0xFF, 32}, kSurface}));

TEST(X11BandTest, EachPutStaysWithinTheBandAndWholePictureRows) {
  // Every width up to 64, then steps of 61 to keep the run short.
  for (int width = 1; width <= 8192; width += width < 64 ? 1 : 61) {
    for (int scale = 1; scale <= 6; ++scale) {
      const int rows = X11BandRows(width, scale);
      ASSERT_GE(rows, 1) << width;
      ASSERT_LE(rows, X11BandRows(width, 1)) << width << " at scale " << scale;  // fits the band painted into
      ASSERT_LE(static_cast<long>(rows) * width * 4, kX11BandBytes) << width << " at scale " << scale;
      // At large widths fewer rows than the scale fit, as at width 8177 and scale 6, and a picture
      // row then has to be split.
      if (rows >= scale) {
        EXPECT_EQ(rows % scale, 0) << width << " at scale " << scale;
      }
    }
  }
  // 51 rows of 2560 bytes make 130560. At width 1280, 25 rows would take 128000 and still fit, but
  // scale 2 rounds them down to 24.
  EXPECT_EQ(X11BandRows(640, 1), 51);
  EXPECT_EQ(X11BandRows(1280, 2), 24);
  EXPECT_EQ(X11BandRows(100000, 3), 1);  // wider than a band: a row at a time
}

TEST(X11WindowTest, AnotherDriverKeepsSdlsSurface) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // the dummy driver, in these tests
  SDL_Window* window = SDL_CreateWindow("x11 test", 0, 0, 640, 480, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  // Outlives the window and the video subsystem below, so after a refused Attach its destructor
  // must need neither.
  X11Window x11;
  EXPECT_FALSE(x11.Attach(window));
  EXPECT_FALSE(x11.Attached());
  EXPECT_EQ(x11.Format(), nullptr);
  EXPECT_FALSE(x11.Resize(640, 480));
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace kestran::sdl
