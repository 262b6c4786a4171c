// A menu that kestran-menu builds opens in Kestran, which shows its icons in
// the colours their PNGs had: each pixel the palette colour nearest to it.
#include <gtest/gtest.h>

#include <random>

#include "hosts/headless/session.h"
#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "support/recording_host.h"
#include "tools/kestran_menu/palette.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

using menu::Rgb;

// Follows colours from a PNG through the built menu to the pixels of the running desktop, then
// checks the two steps in between by themselves: the choice of the nearest palette colour and the
// dithering. The first test needs its stages in order, pictures and description first, then the
// build, then a session with the folder mapped as drive C. NearestColour() supplies the expected
// screen colours there, so the second test pins it down with fixed values.
TEST(ColoursInKestranTest, TheDesktopShowsEachPixelInItsNearestPaletteColour) {
  TemporaryDirectory directory;
  // The seed is fixed, so a failure comes back with the same pictures.
  std::mt19937 random(7);
  // A 32x32 picture of any colours, and a 64x64 one of 2x2 blocks, which
  // scales to 32x32 without mixing colours.
  menu::RgbPicture exact{32, 32, {}};
  for (int i = 0; i < 32 * 32; ++i) {
    exact.pixels.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                            static_cast<std::uint8_t>(random())});
  }
  menu::RgbPicture large{64, 64, std::vector<Rgb>(64 * 64)};
  std::vector<Rgb> blocks(32 * 32);
  for (Rgb& block : blocks) {
    block = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
  }
  // Halving both coordinates gives the block: the pixel (5, 3) takes block 1 * 32 + 2 = 34.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) large.pixels[static_cast<std::size_t>(y * 64 + x)] = blocks[static_cast<std::size_t>(y / 2 * 32 + x / 2)];
  ASSERT_EQ(menu::WriteRgbPng(directory.File("exact.png").string(), exact), "");
  ASSERT_EQ(menu::WriteRgbPng(directory.File("large.png").string(), large), "");
  WriteText(directory.File("menu.toml"), R"([[icon]]
icon = "exact.png"
label = "Exact"
command = "DIR"

[[icon]]
icon = "large.png"
label = "Large"
command = "VER"
)");
  const ProgramOutcome built = RunTool(directory.Path(), {"build", "menu.toml", "-o", "MAIN.MNU"});
  ASSERT_EQ(built.exitCode, 0) << built.errors;
  // The user is told of the scaling, though the build succeeds.
  EXPECT_NE(built.errors.find("scaled"), std::string::npos) << built.errors;

  headless::Session session({.tape = "key Enter\n"});
  // The drive has to exist before Run() starts the program from it.
  session.Machine().DosServices().MapDrive('C', directory.Path().string());
  const common::RunResult result = session.Run("C:\\MAIN");
  // If the tape did not run out, the screen is not in the state the pixel checks expect.
  ASSERT_TRUE(result.tapeRanOut);
  // Mismatches are counted, so a wrong picture gives one failure and not up to 2,048.
  int wrong = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const auto at = static_cast<std::size_t>(y * 32 + x);
      wrong += PixelAt(session.Machine(), 24 + x, 28 + y) != menu::NearestColour(exact.pixels[at]) ? 1 : 0;
      // The second icon stands 80 pixels to the right of the first, on the same row.
      wrong += PixelAt(session.Machine(), 104 + x, 28 + y) != menu::NearestColour(blocks[at]) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(NearestColourTest, PaletteColoursAreThemselvesAndOthersGoToTheClosest) {
  // Holds only while no two palette entries are alike, since a tie goes to the lower number.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(menu::NearestColour(menu::kPalette[i]), i);
  EXPECT_EQ(menu::NearestColour({0xFF, 0x00, 0x00}), colour::kRed);        // 0xAA away, not two steps
  EXPECT_EQ(menu::NearestColour({0xF0, 0xF0, 0x40}), colour::kYellow);
  // With the next check this brackets the point where grey tips from black to dark grey: somewhere
  // above 0x2A and no higher than 0x30.
  EXPECT_EQ(menu::NearestColour({0x30, 0x30, 0x30}), colour::kDarkGrey);
  EXPECT_EQ(menu::NearestColour({0x2A, 0x2A, 0x2A}), colour::kBlack);
  // Orange lies as far from brown as from light red: the lower number wins.
  EXPECT_EQ(menu::NearestColour({0xFF, 0xA5, 0x00}), colour::kBrown);
}

TEST(DitherTest, AMiddleGreyBecomesAMixWhoseAverageIsTheGrey) {
  const std::vector<Rgb> grey(32 * 32, Rgb{0x80, 0x80, 0x80});
  for (const menu::Dither dither : {menu::Dither::Ordered, menu::Dither::Diffusion}) {
    const std::vector<std::uint8_t> pixels = menu::Quantize(grey, 32, 32, dither);
    double sum = 0;
    // Red alone will do as the measure, because the grey has the same value in its three channels.
    for (const std::uint8_t p : pixels) sum += menu::kPalette[p].red;
    const double average = sum / static_cast<double>(pixels.size());
    EXPECT_NEAR(average, 0x80, 12) << static_cast<int>(dither);
    // Guards against a flat picture, which could meet the average without any mixing.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels.front()), static_cast<long>(pixels.size()));
  }
  const std::vector<std::uint8_t> plain = menu::Quantize(grey, 32, 32, menu::Dither::None);
  // Without dithering the 1,024 pixels take one and the same colour.
  EXPECT_EQ(std::count(plain.begin(), plain.end(), menu::NearestColour({0x80, 0x80, 0x80})), 32 * 32);
}

}  // namespace
}  // namespace kestran::testing
