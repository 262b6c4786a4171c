// FastPrint: opaque cells in the graphics planes and character/attribute
// pairs in the text buffer, clipped at the row's end.
#include "platform/fast_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/fonts.h"
#include "screen_rig.h"

namespace kestran {
namespace {

using testing::Pattern;
using testing::ScreenRig;

class FastPrintTest : public ::testing::Test {
 protected:
  FastPrintTest() {
    rig.Graphics();
    rig.PaintPattern();
  }
  ScreenRig rig;
};

// One run of text as the test expects it. `font` is held as a bare pointer to 256 glyphs of
// `height` bytes each, so a test's own table must outlive the predicate built from it.
struct Cells {
  std::string text;
  int row, column;  // from 1
  std::uint8_t attribute;
  int height = 16;
  const std::uint8_t* font = fonts::kCellFont8x16;
};

// The pattern with these cells painted over it; columns past 80 are dropped.
std::function<int(int, int)> Painted(std::vector<Cells> writes) {
  // The closure owns the list, because callers pass a temporary. The loop does not stop at the
  // first hit, so where runs overlap the last one in the list decides the pixel.
  return [writes = std::move(writes)](int x, int y) {
    int result = Pattern(x, y);
    for (const Cells& w : writes) {
      // Column 5 starts at x = 32: x = 32 to 39 give n = 0. Row 3 of 16-row cells starts at y =
      // 32. Pixels left of or above the run give negative values, which the range check below
      // rejects.
      const int n = x / 8 - (w.column - 1);
      const int i = y - (w.row - 1) * w.height;
      if (n < 0 || n >= static_cast<int>(w.text.size()) || i < 0 || i >= w.height) continue;
      // Where `char` is signed, codes such as C9h would otherwise be negative and index in front
      // of the font.
      const auto code = static_cast<unsigned char>(w.text[static_cast<std::size_t>(n)]);
      // Bit 7 of a glyph byte is the leftmost pixel. The attribute's high nibble is the background
      // in full, so 1Eh paints 14 where the bit is set and 1 where it is clear.
      const bool set = (w.font[code * w.height + i] >> (7 - x % 8) & 1) != 0;
      result = set ? (w.attribute & 0x0F) : (w.attribute >> 4);
    }
    return result;
  };
}

TEST_F(FastPrintTest, PaintsWholeCellsForegroundOnBackground) {
  // Four cells from row 3, column 5 cover x = 32 to 63 and y = 32 to 47. Two of the codes lie
  // above 7Fh, so a sign-extended character would show here.
  FastPrint(rig.state, "Ab\xC9\xCD", 3, 5, 0x1E);
  EXPECT_TRUE(rig.ScreenIs(Painted({{"Ab\xC9\xCD", 3, 5, 0x1E}})));
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

struct AttributeCase {
  const char* name;
  std::string text;
  std::uint8_t attribute;
};

class FastPrintAttributes : public FastPrintTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(FastPrintAttributes, PaintsTheAttributesColours) {
  const AttributeCase c = GetParam();
  FastPrint(rig.state, c.text, 10, 20, c.attribute);
  EXPECT_TRUE(rig.ScreenIs(Painted({{c.text, 10, 20, c.attribute}})));
}

// With FFh both nibbles are 15, so the whole cell must be 15 whatever the glyph. With F4h the
// background must be 15, not 7 with the top bit taken as blinking.
INSTANTIATE_TEST_SUITE_P(Attributes, FastPrintAttributes,
                         ::testing::Values(AttributeCase{"ShadowBlackOnBlack", "\xDB\xDB\xDB", 0x00},
                                           AttributeCase{"BlackOnLightGrey", "Calendar", 0x70},
                                           AttributeCase{"WhiteOnWhite", "x", 0xFF},
                                           AttributeCase{"NoBlinkBitInGraphics", "Hi", 0xF4}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FastPrintTest, ASecondWriteOfTheSameCellLeavesOnlyTheSecond) {
  FastPrint(rig.state, "AAAAA", 30, 1, 0x1E);
  FastPrint(rig.state, "BcD", 30, 2, 0x70);
  // The first run covers columns 1 to 5 and the second 2 to 4. The expectation lists the three
  // visible pieces side by side, so it does not lean on the overlap rule in Painted.
  EXPECT_TRUE(rig.ScreenIs(Painted({{"A", 30, 1, 0x1E}, {"BcD", 30, 2, 0x70}, {"A", 30, 5, 0x1E}})));
}

TEST_F(FastPrintTest, TextRunningPastColumn80IsCutThere) {
  // Starting at column 75, six characters reach column 80 and the other four are dropped, not
  // carried into the next row. The second text starts in the last column and keeps one character.
  FastPrint(rig.state, "0123456789", 7, 75, 0x4F);
  FastPrint(rig.state, "xyz", 9, 80, 0x2F);
  EXPECT_TRUE(rig.ScreenIs(Painted({{"012345", 7, 75, 0x4F}, {"x", 9, 80, 0x2F}})));
}

struct NothingCase {
  const char* name;
  std::string text;
  std::int16_t column;
};

// A start column outside 1 to 80 drops the whole text. This is not clipping on the left: "abc" at
// column 0 would otherwise still show "bc" in columns 1 and 2.
class FastPrintNothing : public FastPrintTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(FastPrintNothing, WritesNothing) {
  FastPrint(rig.state, GetParam().text, 5, GetParam().column, 0x70);
  EXPECT_TRUE(rig.ScreenIs(Pattern));
}

INSTANTIATE_TEST_SUITE_P(Cases, FastPrintNothing,
                         ::testing::Values(NothingCase{"EmptyText", "", 10}, NothingCase{"ColumnZero", "abc", 0},
                                           NothingCase{"NegativeColumn", "abc", -3},
                                           NothingCase{"Column81", "abc", 81}, NothingCase{"Column200", "a", 200}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FastPrintTest, TakesGlyphsFromVector43hAndTheHeightFromTheBiosDataArea) {
  // An 8-row table of our own in ordinary memory: glyph k is k in every row.
  constexpr std::uint16_t kSegment = 0x3000;
  // The glyphs exist twice: here for the expectation and in the machine's memory for FastPrint.
  // Both must hold the same bytes at k * 8 + i.
  std::uint8_t table[256 * 8];
  for (int k = 0; k < 256; ++k) {
    for (int i = 0; i < 8; ++i) {
      table[k * 8 + i] = static_cast<std::uint8_t>(k);
      rig.machine.Write8(kSegment, static_cast<std::uint16_t>(k * 8 + i), static_cast<std::uint8_t>(k));
    }
  }
  rig.machine.DosServices().SetVector(0x43, {kSegment, 0});
  rig.machine.Write8(pc::kBiosDataSegment, pc::kCharacterHeight, 8);
  // With 8-row cells, row 4 is y = 24 to 31, where 16-row cells would put it at 48. Glyph 0Fh
  // gives four pixels of background 9, then four of foreground 12.
  FastPrint(rig.state, "\x0F\xA5", 4, 3, 0x9C);
  EXPECT_TRUE(rig.ScreenIs(Painted({{"\x0F\xA5", 4, 3, 0x9C, 8, table}})));
}

TEST_F(FastPrintTest, TallCellsAcrossTheWholeRowArePaintedLikeShortOnes) {
  // 60-row glyphs from a table of our own: glyph k's row i is k + i.
  constexpr std::uint16_t kSegment = 0x3000;
  constexpr int kHeight = 60;
  // 256 glyphs of 60 rows take 15360 bytes, so the copy in the machine ends at offset 3BFFh and
  // fits in one segment.
  static std::uint8_t table[256 * kHeight];
  for (int k = 0; k < 256; ++k) {
    for (int i = 0; i < kHeight; ++i) {
      // The sum wraps at 256: row 10 of glyph 250 is 4. The rows of a glyph all differ, so a row
      // painted at the wrong height is noticed.
      table[k * kHeight + i] = static_cast<std::uint8_t>(k + i);
      rig.machine.Write8(kSegment, static_cast<std::uint16_t>(k * kHeight + i), static_cast<std::uint8_t>(k + i));
    }
  }
  rig.machine.DosServices().SetVector(0x43, {kSegment, 0});
  rig.machine.Write8(pc::kBiosDataSegment, pc::kCharacterHeight, kHeight);
  std::string row;
  // The codes run from 0 to 237 without repeating, so a glyph painted in the wrong column is
  // noticed.
  for (int n = 0; n < 80; ++n) row.push_back(static_cast<char>(n * 3));
  FastPrint(rig.state, row, 2, 1, 0x4E);
  EXPECT_TRUE(rig.ScreenIs(Painted({{row, 2, 1, 0x4E, kHeight, table}})));
}

// Runs of the standard 16-row font from 16 cells up, which are turned
// about sixteen cells at a time, with the cells before and after such groups.
TEST_F(FastPrintTest, LongRunsOfStandardCellsArePaintedCellForCell) {
  // The lengths lie on and around multiples of 16, from starting columns that vary. Those of 32,
  // 47 and 79 end exactly at column 80; the one of 100 from column 1 must be cut to 80.
  const struct {
    int length, row, column;
    std::uint8_t attribute;
  } cases[] = {{16, 1, 1, 0x70}, {17, 2, 2, 0x1E}, {31, 3, 5, 0x0F}, {32, 4, 49, 0xF0},
               {47, 5, 34, 0x4E}, {80, 6, 1, 0x70}, {79, 7, 2, 0x25}, {100, 29, 1, 0x9A}};
  std::vector<Cells> writes;
  for (const auto& c : cases) {
    std::string text;
    // The step 37 is odd, so no code comes twice within 256 characters, and the row term starts
    // each line at another code.
    for (int n = 0; n < c.length; ++n) text.push_back(static_cast<char>((n * 37 + c.row * 11) & 0xFF));
    FastPrint(rig.state, text, static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.column), c.attribute);
    // 81 - column is the room left in the row. `substr` stops at the end of the text, so a run
    // that fits is kept whole.
    writes.push_back({text.substr(0, static_cast<std::size_t>(81 - c.column)), c.row, c.column, c.attribute});
  }
  EXPECT_TRUE(rig.ScreenIs(Painted(writes)));
  EXPECT_TRUE(rig.RegistersAtDefaults());
}

// --- Text modes ------------------------------------------------------------------

TEST(FastPrintText, StoresCharacterAndAttributePairsInModeThree) {
  ScreenRig rig;
  SetScreenMode(rig.state, ScreenMode::Text);
  // Three characters from column 78 just fill row 2. "cut" may store only its first pair, at the
  // last cell's offset 3998. "no" at column 81 would, without the column check, land in row 4,
  // column 1.
  FastPrint(rig.state, "Hi\xDB", 2, 78, 0x9F);
  FastPrint(rig.state, "cut", 25, 80, 0x70);
  FastPrint(rig.state, "no", 3, 81, 0x70);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const auto at = static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2);
      const std::uint8_t character = rig.machine.Read8(pc::kTextSegment, at);
      const std::uint8_t attribute = rig.machine.Read8(pc::kTextSegment, static_cast<std::uint16_t>(at + 1));
      // Cells that no call reached must still hold a space with attribute 07h, so all 2000 cells
      // are checked, not just the written ones.
      std::pair<int, int> want{' ', 0x07};
      if (row == 2 && column >= 78) want = {static_cast<unsigned char>("Hi\xDB"[column - 78]), 0x9F};
      if (row == 25 && column == 80) want = {'c', 0x70};
      ASSERT_EQ(std::make_pair(int{character}, int{attribute}), want) << row << "," << column;
    }
  }
}

}  // namespace
}  // namespace kestran
