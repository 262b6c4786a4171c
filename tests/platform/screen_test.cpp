// The display check, the screen modes, clearing and PrintText in both modes.
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fonts/fonts.h"
#include "screen_rig.h"

namespace kestran {
namespace {

using testing::Pattern;
using testing::ScreenRig;

// --- DetectDisplay ---------------------------------------------------------

struct DisplayCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and made of
  // characters GoogleTest allows there: letters, digits and underscores.
  const char* name;
  pc::DisplayHardware hardware;
  DisplayType expected;
};

// Takes the hardware by value, so the change is made to a copy and a factory's result can be
// altered inside the table's initialiser. The lambdas convert to a plain function pointer, which
// works only while they capture nothing.
pc::DisplayHardware With(pc::DisplayHardware hardware, void (*change)(pc::DisplayHardware&)) {
  change(hardware);
  return hardware;
}

const DisplayCase kDisplayCases[] = {
    {"Mda", pc::DisplayHardware::Mda(), DisplayType::Mda},
    {"Hercules", pc::DisplayHardware::Hercules(), DisplayType::Hercules},
    {"Cga", pc::DisplayHardware::Cga(), DisplayType::Cga},
    {"EgaMonochrome", pc::DisplayHardware::EgaMonochrome(), DisplayType::EgaMonochrome},
    {"EgaColour", pc::DisplayHardware::Ega(), DisplayType::EgaColour},
    {"VgaMonochrome", pc::DisplayHardware::VgaMonochrome(), DisplayType::VgaMonochrome},
    {"VgaColour", pc::DisplayHardware::Vga(), DisplayType::VgaColour},
    {"McgaMonochrome", pc::DisplayHardware::McgaMonochrome(), DisplayType::McgaMonochrome},
    {"McgaColour", pc::DisplayHardware::Mcga(), DisplayType::McgaColour},
    {"EgaStandardColour", With(pc::DisplayHardware::Ega(), [](pc::DisplayHardware& d) { d.egaSwitches = 0x06; }),
     DisplayType::EgaStandardColour},
    {"VgaMonochromeOnColourPort",
     With(pc::DisplayHardware::Vga(), [](pc::DisplayHardware& d) { d.activeDisplayCode = 0x07; }),
     DisplayType::VgaMonochromeOnColourPort},
    // A colour analog display on the monochrome port counts as monochrome.
    {"VgaColourDisplayOnMonochromePort",
     With(pc::DisplayHardware::Vga(), [](pc::DisplayHardware& d) { d.crtControllerPort = 0x3B4; }),
     DisplayType::VgaMonochrome},
    // Switch bits 1 and 2 in a monochrome mode are decided as if no EGA had answered.
    {"EgaStandardSwitchesMonochromeOnColourPort", With(pc::DisplayHardware::Ega(), [](pc::DisplayHardware& d) {
       // 0x06 is bits 1 and 2 together. The next case's 0x0E holds the same two bits plus bit 3,
       // while 0x02 further down has bit 1 alone and so stays EgaColour.
       d.egaSwitches = 0x06;
       d.egaMonochromeMode = 1;
     }),
     DisplayType::Cga},
    {"EgaStandardSwitchesMonochromeOnMonochromePort", With(pc::DisplayHardware::EgaMonochrome(),
                                                           [](pc::DisplayHardware& d) { d.egaSwitches = 0x0E; }),
     DisplayType::Mda},
    {"EgaOneStandardSwitchBitOnly",
     With(pc::DisplayHardware::Ega(), [](pc::DisplayHardware& d) { d.egaSwitches = 0x02; }), DisplayType::EgaColour},
    // The retrace bit is only watched when the BIOS records the monochrome port.
    {"RetraceBitOnColourPort",
     With(pc::DisplayHardware::Cga(), [](pc::DisplayHardware& d) { d.herculesRetrace = true; }), DisplayType::Cga},
    // A display combination code the check does not know, with no EGA: MCGA colour.
    {"UnknownCombinationCode",
     With(pc::DisplayHardware::Mcga(), [](pc::DisplayHardware& d) { d.activeDisplayCode = 0x02; }),
     DisplayType::McgaColour},
};

class DetectDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DetectDisplayTest, ReportsTheAdapterCode) {
  pc::MachineOptions options;
  options.display = GetParam().hardware;
  // The hardware has to be in the options before the rig is built from them.
  ScreenRig rig(options);
  EXPECT_EQ(DetectDisplay(rig.state), GetParam().expected);
  // The answer is also stored in the state, which is what lets a later call return it without
  // testing again.
  EXPECT_EQ(rig.state.detectedDisplay, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Adapters, DetectDisplayTest, ::testing::ValuesIn(kDisplayCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DetectDisplay, ASecondCallReturnsTheFirstAnswerWithoutTestingAgain) {
  ScreenRig rig;
  ASSERT_EQ(DetectDisplay(rig.state), DisplayType::VgaColour);
  // The BIOS now records the monochrome CRT port: a fresh check would say 6.
  rig.machine.Write16(pc::kBiosDataSegment, pc::kCrtControllerPort, 0x3B4);
  EXPECT_EQ(DetectDisplay(rig.state), DisplayType::VgaColour);
  // A second state on the same machine has no stored answer, so its check reads the changed port.
  // This proves that the write above does matter and that the first state really kept its old
  // answer.
  ShellState fresh;
  fresh.machine = &rig.machine;
  EXPECT_EQ(DetectDisplay(fresh), DisplayType::VgaMonochrome);
}

// --- Text mode ---------------------------------------------------------------

struct Cell {
  char character;
  std::uint8_t attribute;
  // Compares character and attribute together, so one EXPECT_EQ on a cell checks both bytes.
  bool operator==(const Cell&) const = default;
};

// Each cell is two bytes, the character and then its attribute, with 80 cells to a row. Row 3,
// column 5 gives ((3 - 1) * 80 + 5 - 1) * 2 = 328 for the character and 329 for the attribute.
// Rows and columns below 1 are not checked for.
Cell TextCell(pc::Machine& machine, int row, int column) {  // from 1
  const auto at = static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2);
  return {static_cast<char>(machine.Read8(pc::kTextSegment, at)),
          machine.Read8(pc::kTextSegment, static_cast<std::uint16_t>(at + 1))};
}

// Uses the same offsets as TextCell but writes straight to text memory, so the cursor and colours
// held in the state stay as they were.
void PutTextCell(pc::Machine& machine, int row, int column, Cell cell) {
  const auto at = static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2);
  machine.Write8(pc::kTextSegment, at, static_cast<std::uint8_t>(cell.character));
  machine.Write8(pc::kTextSegment, static_cast<std::uint16_t>(at + 1), cell.attribute);
}

TEST(PrintText, TextModeStoresCharactersAtTheCursorAndEndsTheLine) {
  ScreenRig rig;
  SetScreenMode(rig.state, ScreenMode::Text);
  SetCursor(rig.state, 3, 5);
  // Two characters from column 5 leave the cursor in column 7, where the next call has to carry
  // on.
  PrintText(rig.state, "Hi", LineEnd::No);
  EXPECT_EQ(rig.state.text.row, 3);
  EXPECT_EQ(rig.state.text.column, 7);
  PrintText(rig.state, "!", LineEnd::Yes);

  EXPECT_EQ(TextCell(rig.machine, 3, 5), (Cell{'H', 0x07}));
  EXPECT_EQ(TextCell(rig.machine, 3, 6), (Cell{'i', 0x07}));
  EXPECT_EQ(TextCell(rig.machine, 3, 7), (Cell{'!', 0x07}));
  EXPECT_EQ(rig.state.text.row, 4);
  EXPECT_EQ(rig.state.text.column, 1);
  // The machine's cursor is a row and column pair counted from 0, so row 4, column 1 of the state
  // is {3, 0} here.
  EXPECT_EQ(rig.machine.Video().CursorPosition(), std::make_pair(std::uint8_t{3}, std::uint8_t{0}));
  // The BIOS hands the finished line to the host (standard output, headless).
  ASSERT_FALSE(rig.host.lines.empty());
  // The four spaces are columns 1 to 4, which SetCursor skipped. The text of both calls arrives as
  // one line because only the second call ended it.
  EXPECT_EQ(rig.host.lines.back(), "    Hi!");
}

// A foreground of 16 or more means blinking. The attribute holds the blink in bit 7, the
// background in bits 4 to 6 and the foreground's low four bits below. Foreground 28 on background
// 1 gives 0x80 + 0x10 + 0x0C = 0x9C.
struct ColourCase {
  std::int16_t foreground;
  std::int16_t background;
  std::uint8_t attribute;
};

class TextColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TextColourTest, GivesTheStoredAttribute) {
  ScreenRig rig;
  SetScreenMode(rig.state, ScreenMode::Text);
  SetTextColour(rig.state, 28, 5);  // blinking before, so a blink that sticks shows
  SetTextColour(rig.state, GetParam().foreground, GetParam().background);
  PrintText(rig.state, "X", LineEnd::No);
  EXPECT_EQ(TextCell(rig.machine, 1, 1).attribute, GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Colours, TextColourTest,
                         ::testing::Values(ColourCase{7, 0, 0x07}, ColourCase{12, 1, 0x1C}, ColourCase{15, 7, 0x7F},
                                           ColourCase{16, 0, 0x80}, ColourCase{20, 0, 0x84},
                                           ColourCase{28, 1, 0x9C}, ColourCase{31, 7, 0xFF}));

TEST(ClearScreen, TextModeBlanksEveryCellInTheCurrentColoursAndHomesTheCursor) {
  ScreenRig rig;
  SetScreenMode(rig.state, ScreenMode::Text);
  for (int row = 1; row <= 25; ++row) {
    // The filler differs from the expected blank in both character and attribute, so a cell that
    // was left alone, or only half cleared, fails.
    for (int column = 1; column <= 80; ++column) PutTextCell(rig.machine, row, column, {'Z', 0x4E});
  }
  SetCursor(rig.state, 12, 40);
  SetTextColour(rig.state, 14, 1);
  ClearScreen(rig.state);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // 0x1E is background 1 in the high half and foreground 14 in the low half.
      ASSERT_EQ(TextCell(rig.machine, row, column), (Cell{' ', 0x1E})) << row << "," << column;
    }
  }
  // Printing shows where the cursor is and which colours are in force: the clear has to move the
  // cursor to row 1, column 1 but keep the colours set before it.
  PrintText(rig.state, "A", LineEnd::No);
  EXPECT_EQ(TextCell(rig.machine, 1, 1), (Cell{'A', 0x1E}));
}

TEST(SetScreenMode, ReturnsTheCursorAndColoursToTheModesDefaults) {
  ScreenRig rig;
  SetScreenMode(rig.state, ScreenMode::Text);
  SetTextColour(rig.state, 28, 3);
  SetCursor(rig.state, 10, 10);
  PrintText(rig.state, "old", LineEnd::No);

  // Choosing the mode that is already active still has to clear the screen and reset cursor and
  // colours.
  SetScreenMode(rig.state, ScreenMode::Text);
  EXPECT_EQ(TextCell(rig.machine, 10, 10), (Cell{' ', 0x07}));  // cleared
  PrintText(rig.state, "A", LineEnd::No);
  EXPECT_EQ(TextCell(rig.machine, 1, 1), (Cell{'A', 0x07}));

  // The graphics defaults differ from text mode: the foreground is 15, where text mode starts with
  // attribute 0x07.
  rig.Graphics();
  EXPECT_EQ(rig.machine.VideoModeNumber(), pc::kGraphicsMode);
  EXPECT_EQ(rig.state.text.row, 1);
  EXPECT_EQ(rig.state.text.column, 1);
  EXPECT_EQ(rig.state.text.foreground, 15);
  EXPECT_EQ(rig.state.text.background, 0);
}

// Rows 1..25 each filled with their own letter and attribute.
std::array<std::array<Cell, 80>, 25> FillRows(pc::Machine& machine) {
  // Indexed from 0, while the screen helpers count from 1. The caller gets its own copy and edits
  // it into the expected screen.
  std::array<std::array<Cell, 80>, 25> cells{};
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Row 1 is 'b' with attribute 1 and row 25 is 'z' with attribute 25, so a row that moved up
      // or down can be told from its neighbours.
      const Cell cell{static_cast<char>('a' + row), static_cast<std::uint8_t>(row)};
      PutTextCell(machine, row, column, cell);
      cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = cell;
    }
  }
  return cells;
}

class TextScrollTest : public ::testing::TestWithParam<int> {};

// The expected screen is built by replaying the print and the scroll on the copy from FillRows:
// rows 2 to 24 move up one, row 24 becomes blank and row 25 stays. Starting on row 25 therefore
// scrolls the rows above it while the printed text remains in place.
TEST_P(TextScrollTest, LineEndOnTheLastRowsScrollsTheTextAreaButNotTheStatusRow) {
  const int startRow = GetParam();
  ScreenRig rig;
  SetScreenMode(rig.state, ScreenMode::Text);
  auto expected = FillRows(rig.machine);
  SetCursor(rig.state, static_cast<std::int16_t>(startRow), 1);
  PrintText(rig.state, "END", LineEnd::Yes);

  // The text goes in before the rows are shifted. Printed on row 24 it ends up on row 23; printed
  // on row 25 it is outside the shift and stays.
  for (int column = 0; column < 3; ++column) {
    expected[static_cast<std::size_t>(startRow - 1)][static_cast<std::size_t>(column)] = {"END"[column], 0x07};
  }
  // Must run from the top down, so that each row is copied from one that has not been overwritten
  // yet.
  for (int row = 1; row <= 23; ++row) expected[static_cast<std::size_t>(row - 1)] = expected[static_cast<std::size_t>(row)];
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell got = TextCell(rig.machine, row, column);
      if (row == 24) {
        ASSERT_EQ(got.character, ' ') << column;
        // The mask keeps only the three background bits, so the test leaves the foreground of the
        // blank row open.
        ASSERT_EQ(got.attribute & 0x70, 0) << column;  // cleared to the background colour 0
      } else {
        ASSERT_EQ(got, expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)])
            << row << "," << column;
      }
    }
  }
  // Both starting rows end here: even a line ended on row 25 puts the cursor back on row 24, the
  // last row of the scrolling area.
  EXPECT_EQ(rig.state.text.row, 24);
  EXPECT_EQ(rig.state.text.column, 1);
  EXPECT_EQ(rig.machine.Video().CursorPosition(), std::make_pair(std::uint8_t{23}, std::uint8_t{0}));
}

INSTANTIATE_TEST_SUITE_P(LastTextRowAndStatusRow, TextScrollTest, ::testing::Values(24, 25));

// --- Graphics mode -------------------------------------------------------------

// The screen after "OK" has been printed at `row`, column 1 over the pattern:
// two opaque cells, white glyphs on black.
int PatternWithOk(int x, int y, int row) {
  // Text rows are 16 pixels high and count from 1, so row 29 covers pixel rows 448 to 463 and row
  // 30 covers 464 to 479.
  const int top = (row - 1) * 16;
  if (y < top || y >= top + 16 || x >= 16) return Pattern(x, y);
  // The font holds 16 bytes for each character, one for each pixel row from the top, so the
  // character code times 16 finds the glyph.
  const unsigned char glyph = fonts::kCellFont8x16[(x < 8 ? 'O' : 'K') * 16 + (y - top)];
  // Bit 7 is the leftmost pixel: x = 9 is the second pixel of the K and reads bit 6. Clear bits
  // give 0 instead of the pattern, because the cell is opaque.
  return (glyph >> (7 - x % 8) & 1) != 0 ? 15 : 0;
}

struct GraphicsLineEndCase {
  int row;
  bool scrolls;
  int cursorRow;
};

class GraphicsLineEndTest : public ::testing::TestWithParam<GraphicsLineEndCase> {};

TEST_P(GraphicsLineEndTest, ScrollsPixelRows16To463UpOnlyFromTheLastRows) {
  const auto [row, scrolls, cursorRow] = GetParam();
  ScreenRig rig;
  rig.Graphics();
  rig.PaintPattern();
  SetCursor(rig.state, static_cast<std::int16_t>(row), 1);
  PrintText(rig.state, "OK", LineEnd::Yes);

  // Each pixel is traced back to where it stood before the scroll. Printed on row 29, the text at
  // pixel rows 448 to 463 is expected at 432 to 447, and 448 to 463 turn black. Printed on row 30,
  // it stays at 464 to 479 while the area above scrolls. From row 28 nothing moves, and the cursor
  // simply goes to row 29.
  EXPECT_TRUE(rig.ScreenIs([&](int x, int y) {
    if (!scrolls || y >= 464) return PatternWithOk(x, y, row);
    if (y >= 448) return 0;
    return PatternWithOk(x, y + 16, row);
  }));
  EXPECT_EQ(rig.state.text.row, cursorRow);
  EXPECT_EQ(rig.state.text.column, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, GraphicsLineEndTest,
                         ::testing::Values(GraphicsLineEndCase{28, false, 29}, GraphicsLineEndCase{29, true, 29},
                                           GraphicsLineEndCase{30, true, 29}));

TEST(ClearScreen, GraphicsModeTurnsEveryPixelBlack) {
  ScreenRig rig;
  rig.Graphics();
  rig.PaintPattern();
  // Puts the cursor away from row 1, column 1, so the checks below can tell that the clear moved
  // it.
  SetCursor(rig.state, 20, 30);
  ClearScreen(rig.state);
  EXPECT_TRUE(rig.ScreenIs([](int, int) { return 0; }));
  EXPECT_EQ(rig.state.text.row, 1);
  EXPECT_EQ(rig.state.text.column, 1);
}

}  // namespace
}  // namespace kestran
