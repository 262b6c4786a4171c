/*
 * Checks the path from video memory to a frame of palette indices, one byte a pixel.
 * ExpandPlanarRow is tested by itself with small planes, then RenderScreen on a whole machine in
 * graphics and in text mode. Expected pixels come from a slow rule applied to each pixel: PixelAt
 * for graphics, and for text the font's bits with the attribute's colours. The text tests share a
 * fixture that writes cells through the machine's memory and finds their pixels in the frame.
 */
#include "pc/screen_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fonts/fonts.h"
#include "pc/machine.h"
#include "pc/planar_rows.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

// Bit 7 is the leftmost pixel, and plane n supplies bit n of the index. The first pixel has ones
// in planes 0, 1 and 2, so 1 + 2 + 4 = 7; the ninth has them in planes 1 and 3, so 2 + 8 = 10.
TEST(ExpandPlanarRow, EachPixelTakesOneBitOfEveryPlane) {
  const std::uint8_t plane0[] = {0xAA, 0x00};
  const std::uint8_t plane1[] = {0xCC, 0xFF};
  const std::uint8_t plane2[] = {0xF0, 0x0F};
  const std::uint8_t plane3[] = {0x00, 0x81};
  std::array<std::uint8_t, 16> pixels{};
  pc::ExpandPlanarRow(plane0, plane1, plane2, plane3, 2, pixels.data());
  const std::array<std::uint8_t, 16> expected = {7, 6, 5, 4, 3, 2, 1, 0, 10, 2, 2, 2, 6, 6, 6, 14};
  EXPECT_EQ(pixels, expected);
}

TEST(ExpandPlanarRow, WritesExactlyEightPixelsPerByte) {
  const std::uint8_t ones[] = {0xFF, 0xFF, 0xFF};
  // Three bytes make 24 pixels, with one guard byte on each side. Writing from +1 also gives the
  // function an output address that is not aligned.
  std::array<std::uint8_t, 26> pixels{};
  pixels.fill(0xEE);
  pc::ExpandPlanarRow(ones, ones, ones, ones, 3, pixels.data() + 1);
  EXPECT_EQ(pixels[0], 0xEE);
  for (std::size_t i = 1; i <= 24; ++i) EXPECT_EQ(pixels[i], 15) << i;
  EXPECT_EQ(pixels[25], 0xEE);
}

TEST(RenderScreen, GraphicsModeGivesTheColourOfEveryPixel) {
  pc::Machine machine;
  machine.Video().SetMode(pc::kGraphicsMode);
  pc::Vga& vga = machine.VgaAdapter();
  for (int p = 0; p < 4; ++p) {
    // The step and the start differ from plane to plane, so planes swapped or read at a wrong
    // offset would give other colours.
    for (int i = 0; i < 80 * 480; ++i) vga.MutablePlane(p)[i] = static_cast<std::uint8_t>(i * (p + 3) + p * 71);
  }
  pc::Frame frame;
  pc::RenderScreen(machine, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  ASSERT_EQ(frame.pixels.size(), 640u * 480u);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(frame.pixels[static_cast<std::size_t>(y * 640 + x)], PixelAt(machine, x, y)) << x << "," << y;
    }
  }
}

class RenderTextTest : public ::testing::Test {
 protected:
  // A cell is two bytes, the character and then its attribute, in rows of 80. Row 24, column 79
  // lies at (24 * 80 + 79) * 2 = 3998, the last cell of the screen.
  void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    const auto at = static_cast<std::uint16_t>((row * 80 + column) * 2);
    machine.Write8(pc::kTextSegment, at, character);
    machine.Write8(pc::kTextSegment, static_cast<std::uint16_t>(at + 1), attribute);
  }
  // The 8x16 picture of one cell of the frame.
  static int CellPixel(const pc::Frame& frame, int row, int column, int x, int y) {
    // A text row is 16 lines of 640 pixels and a cell is 8 pixels wide: the top left pixel of row
    // 1, column 2 is 16 * 640 + 16 = 10256.
    return frame.pixels[static_cast<std::size_t>((row * 16 + y) * 640 + column * 8 + x)];
  }
  // The font has 16 bytes a character, one for each line from the top, with bit 7 as the leftmost
  // pixel.
  static bool Glyph(std::uint8_t character, int x, int y) {
    return (fonts::kCellFont8x16[character * 16 + y] >> (7 - x) & 1) != 0;
  }

  pc::Machine machine;  // starts in the text mode
};

// The low four bits are the foreground and the next three the background: 0x1E is 14 on 1, 0x4F is
// 15 on 4. Neither has the blink bit set, so the phase plays no part.
TEST_F(RenderTextTest, CellsAreGlyphsInTheirAttributesColours) {
  Put(1, 2, 'A', 0x1E);
  Put(24, 79, '@', 0x4F);
  pc::Frame frame;
  pc::RenderScreen(machine, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(CellPixel(frame, 1, 2, x, y), Glyph('A', x, y) ? 14 : 1) << x << "," << y;
      EXPECT_EQ(CellPixel(frame, 24, 79, x, y), Glyph('@', x, y) ? 15 : 4) << x << "," << y;
      EXPECT_EQ(CellPixel(frame, 0, 0, x, y), 0) << "a blank cell of the mode set";
    }
  }
}

TEST_F(RenderTextTest, EveryCharacterInEveryAttributeInBothPhases) {
  // 2,000 cells: every character code and every attribute byte, in pairs that
  // change from one cell to the next; each pixel held to the plain rule.
  auto character = [](int cell) { return static_cast<std::uint8_t>(cell); };
  // 37 is odd, so 256 cells in a row run through all 256 attributes. Adding cell / 256 shifts each
  // further round by one, so that a character meets a new attribute: character 0 has attribute 0
  // in cell 0 and 1 in cell 256.
  auto attribute = [](int cell) { return static_cast<std::uint8_t>(cell * 37 + cell / 256); };
  for (int cell = 0; cell < 80 * 25; ++cell) Put(cell / 80, cell % 80, character(cell), attribute(cell));
  for (const bool blinkVisible : {true, false}) {
    pc::Frame frame;
    pc::RenderScreen(machine, frame, blinkVisible);
    ASSERT_EQ(frame.pixels.size(), 640u * 400u);
    for (int cell = 0; cell < 80 * 25; ++cell) {
      const std::uint8_t a = attribute(cell);
      const int background = a >> 4 & 0x07;
      // Hiding a blinking cell means drawing its foreground in the background colour. With
      // attribute 0x9C that turns 12 into 1; without bit 7 the foreground stays in both phases.
      const int foreground = (a & 0x80) != 0 && !blinkVisible ? background : a & 0x0F;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          ASSERT_EQ(CellPixel(frame, cell / 80, cell % 80, x, y),
                    Glyph(character(cell), x, y) ? foreground : background)
              << "cell " << cell << " at " << x << "," << y << (blinkVisible ? "" : ", hidden phase");
        }
      }
    }
  }
}

TEST_F(RenderTextTest, BlinkingCellsShowOnlyTheirBackgroundInTheHiddenPhase) {
  Put(3, 3, 0xDB, 0x9C);  // full block, light red on blue, blinking
  Put(3, 4, 0xDB, 0x0C);  // the same, steady
  Put(3, 5, 0xDB, 0xF4);  // blink bit with background 7: the background has three bits
  pc::Frame shown;
  pc::Frame hidden;
  // Both frames come from the same memory, so the phase argument alone can make them differ.
  pc::RenderScreen(machine, shown, true);
  pc::RenderScreen(machine, hidden, false);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool bit = Glyph(0xDB, x, y);
      EXPECT_EQ(CellPixel(shown, 3, 3, x, y), bit ? 12 : 1);
      EXPECT_EQ(CellPixel(hidden, 3, 3, x, y), 1);
      EXPECT_EQ(CellPixel(shown, 3, 4, x, y), bit ? 12 : 0);
      EXPECT_EQ(CellPixel(hidden, 3, 4, x, y), bit ? 12 : 0);
      EXPECT_EQ(CellPixel(shown, 3, 5, x, y), bit ? 4 : 7);
      EXPECT_EQ(CellPixel(hidden, 3, 5, x, y), 7);
    }
  }
}

}  // namespace
}  // namespace kestran::testing
