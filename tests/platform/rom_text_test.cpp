// DrawRomText: transparent 8x8 glyphs from the ROM font, one patterned line per font row.
#include "platform/rom_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
#include "screen_rig.h"

namespace kestran {
namespace {

using testing::Pattern;
using testing::ScreenRig;

class RomTextTest : public ::testing::Test {
 protected:
  RomTextTest() {
    rig.Graphics();
    rig.PaintPattern();
  }

  std::uint8_t FontRow(unsigned char code, int row) {
    return rig.machine.Memory()[pc::Linear(pc::kRomFontSegment, pc::kRomFontOffset) + code * 8u +
                                static_cast<unsigned>(row)];
  }
  // The ROM is read-only to the processor; the test changes a glyph behind it.
  void SetFontRows(unsigned char code, const std::array<std::uint8_t, 8>& rows) {
    for (int j = 0; j < 8; ++j) {
      rig.machine.MutableMemory()[pc::Linear(pc::kRomFontSegment, pc::kRomFontOffset) + code * 8u +
                                  static_cast<unsigned>(j)] = rows[static_cast<std::size_t>(j)];
    }
  }

  // The pattern with `text` drawn from (x, y) with `step`, as the font defines it.
  std::function<int(int, int)> Expected(const std::string& text, int x, int y, int colour, int step) {
    return [=, this](int px, int py) {
      int result = Pattern(px, py);
      for (std::size_t n = 0; n < text.size(); ++n) {
        const auto code = static_cast<unsigned char>(text[n]);
        const int left = x + step * static_cast<int>(n);
        const int m = px - left - 1;
        const int j = py - y;
        if (code >= 128 || m < 0 || m > 7 || j < 0 || j > 7) continue;
        if ((FontRow(code, j) >> (7 - m) & 1) != 0) result = colour;
      }
      return result;
    };
  }

  ScreenRig rig;
};

TEST_F(RomTextTest, FullRowsDrawEightPixelsAfterXAndEmptyRowsNothing) {
  SetFontRows('A', {0xFF, 0x00, 0x81, 0x7E, 0xFF, 0x00, 0x01, 0x80});
  std::int16_t x = 100;
  DrawRomText(rig.state, "A", x, 50, colour::kRed, 8);
  EXPECT_TRUE(rig.ScreenIs([](int px, int py) {
    const int j = py - 50;
    const int m = px - 101;
    static constexpr std::uint8_t kRows[8] = {0xFF, 0x00, 0x81, 0x7E, 0xFF, 0x00, 0x01, 0x80};
    if (j < 0 || j > 7 || m < 0 || m > 7) return Pattern(px, py);
    return (kRows[j] >> (7 - m) & 1) != 0 ? int{colour::kRed} : Pattern(px, py);
  }));
  EXPECT_EQ(x, 108);
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

struct TextCase {
  const char* name;
  std::string text;
  std::int16_t x, y;
  std::int16_t step;
};

class RomTextCases : public RomTextTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RomTextCases, ChangesOnlyTheGlyphPixelsAndAdvancesXByStep) {
  const TextCase c = GetParam();
  std::int16_t x = c.x;
  DrawRomText(rig.state, c.text, x, c.y, colour::kWhite, c.step);
  const auto expected = Expected(c.text, c.x, c.y, colour::kWhite, c.step);
  EXPECT_TRUE(rig.ScreenIs(expected));
  EXPECT_EQ(x, c.x + c.step * static_cast<int>(c.text.size()));
  // The font is real: every case with a character below 128 sets some pixels.
  int glyphPixels = 0;
  for (int py = 0; py < 480; ++py) {
    for (int px = 0; px < 640; ++px) glyphPixels += expected(px, py) != Pattern(px, py) ? 1 : 0;
  }
  EXPECT_EQ(glyphPixels > 0, !c.text.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RomTextCases,
    ::testing::Values(TextCase{"Clock", "12:34:56", 8, 468, 8}, TextCase{"Unaligned", "Hi!@#", 13, 3, 8},
                      TextCase{"Empty", "", 40, 40, 8}, TextCase{"WideStep", "MW", 200, 100, 11},
                      // No glyphs above 127: nothing is drawn, x still moves on.
                      TextCase{"HighCodes", "A\x80\xDB" "B", 300, 200, 8},
                      TextCase{"RightEdge", "XY", 626, 10, 8},
                      // Clipped at every edge, overlapping and running backwards.
                      TextCase{"OffTheLeftEdge", "Wx", -13, 30, 8}, TextCase{"OffTheTop", "Tg", 40, -5, 8},
                      TextCase{"OffTheBottom", "Tg", 40, 476, 8}, TextCase{"Overlapping", "MMW#", 90, 60, 3},
                      TextCase{"Backwards", "abc", 300, 300, -8},
                      TextCase{"PastTheRightEdge", "K e s t r a n - C:\\MENUS\\A\\LONG\\PATH", 560, 4, 8}),
    [](const auto& param) { return std::string(param.param.name); });

// The glyph rows as the nine-pixel lines they are defined as, drawn one by
// one with DrawLine, give the same screen, also where a line's end passes
// the largest x and wraps round.
TEST(RomTextLines, DrawsWhatItsGlyphRowsDrawnAsLinesDraw) {
  const struct {
    std::string text;
    std::int16_t x, y, step;
  } cases[] = {{"Label 5.1", 101, 200, 8}, {"ab", -7, 0, 8}, {"zz", 632, 474, 8}, {"%%", 32757, 90, 8},
               {"ox", 32700, 120, 30},
               // Steps of 8 at every shift in a byte, across both edges, far off the screen,
               // with blanks and codes above 127 at the ends and between.
               {"Processor1", 40, 100, 8}, {"Release 90", 39, 109, 8}, {"W W", 0, 1, 8}, {"MMMM", 1, 2, 8},
               {"#@#@#", 2, 3, 8}, {"~~~", 3, 30, 8}, {"gjpqy", 4, 40, 8}, {"|||", 5, 50, 8}, {"Ag", 6, 60, 8},
               {"  x  ", 7, 70, 8}, {"\x80Q\xDB", 12, 80, 8}, {"edge", -1, 90, 8}, {"edge", -8, 90, 8},
               {"cut at left", -9, 99, 8}, {"cut", -13, -3, 8}, {"low", 620, 477, 8}, {"right", 600, 300, 8},
               {"past the right edge", 590, 310, 8}, {"far", 700, 320, 8}, {"far", -700, 330, 8},
               {"\x01\x02\x03\x7F", 300, 340, 8}, {"top", 200, -7, 8}, {"gone", 200, -8, 8},
               {"gone", 200, 480, 8}, {"    ", 100, 350, 8}, {"K e s t r a n - C:\\A\\B", 32600, 360, 8}};
  for (const auto& c : cases) {
    ScreenRig drawn, lines;
    for (ScreenRig* rig : {&drawn, &lines}) {
      rig->Graphics();
      rig->PaintPattern();
    }
    std::int16_t x = c.x;
    DrawRomText(drawn.state, c.text, x, c.y, colour::kYellow, c.step);
    std::int16_t at = c.x;
    for (const char character : c.text) {
      for (int j = 0; j < 8; ++j) {
        const std::uint8_t bits = lines.machine.Read8(pc::kRomFontSegment,
            static_cast<std::uint16_t>(pc::kRomFontOffset + static_cast<unsigned char>(character) * 8 + j));
        const auto row = static_cast<std::int16_t>(c.y + j);
        DrawLine(lines.state, at, row, static_cast<std::int16_t>(at + 8), row, colour::kYellow,
                 static_cast<LineStyle>(bits << 7));
      }
      at = static_cast<std::int16_t>(at + c.step);
    }
    EXPECT_TRUE(drawn.ScreenIs([&](int px, int py) { return lines.Pixel(px, py); })) << c.text << " at " << c.x;
    EXPECT_EQ(x, at) << c.text;
    EXPECT_TRUE(drawn.RegistersAtDefaults()) << c.text;
  }
}

// A label line in one pass draws what its box and then its text draw, at
// every shift in a byte, across every edge, in colours that share planes,
// split them, or are one colour.
TEST(RomTextOnBox, DrawsWhatTheBoxAndThenTheTextDraw) {
  const struct {
    std::string text;
    std::int16_t x, y;
  } places[] = {{"Processor1", 40, 100},  {"Release 90", 41, 110}, {"A", 42, 120},       {"  x ", 43, 130},
                {"\x80\xDB", 44, 140},    {"MW", 45, 150},         {"gj", 46, 160},      {"#", 47, 170},
                {"cut", -8, 180},          {"cut", -3, 190},        {"gone", -100, 200},  {"edge", 600, 210},
                {"edge", 608, 220},        {"x", 632, 230},         {"x", 639, 240},      {"far", 700, 250},
                {"top", 80, 0},            {"top", 80, -5},         {"above", 80, -9},    {"low", 80, 472},
                {"low", 80, 476},          {"below", 80, 479},      {"gone", 80, 480},    {"big x", 32700, 260},
                {"K e s t r a n - C:\\MENUS\\A\\LONG\\PATH", 500, 270}};
  const std::int16_t colours[][2] = {{colour::kWhite, colour::kBlack}, {colour::kBlack, colour::kWhite},
                                     {colour::kBlue, colour::kGreen},  {colour::kYellow, colour::kBlue},
                                     {colour::kLightGrey, colour::kLightGrey}, {colour::kRed, colour::kWhite}};
  for (const auto& place : places) {
    for (const auto& pair : colours) {
      ScreenRig oneGo, twoSteps;
      for (ScreenRig* rig : {&oneGo, &twoSteps}) {
        rig->Graphics();
        rig->PaintPattern();
      }
      DrawRomTextOnBox(oneGo.state, place.text, place.x, place.y, pair[0], pair[1]);
      const int n = static_cast<int>(place.text.size());
      FillBox(twoSteps.state, place.x, static_cast<std::int16_t>(place.y - 1), static_cast<std::int16_t>(place.x + 8 * n),
              static_cast<std::int16_t>(place.y + 8), pair[1]);
      std::int16_t at = place.x;
      DrawRomText(twoSteps.state, place.text, at, place.y, pair[0], 8);
      EXPECT_TRUE(oneGo.ScreenIs([&](int px, int py) { return twoSteps.Pixel(px, py); }))
          << place.text << " at " << place.x << ", " << place.y << " in " << pair[0] << " on " << pair[1];
      EXPECT_TRUE(oneGo.RegistersAtDefaults()) << place.text;
      EXPECT_EQ(oneGo.machine.VgaAdapter().GraphicsRegister(0), twoSteps.machine.VgaAdapter().GraphicsRegister(0));
    }
  }
}

}  // namespace
}  // namespace kestran
