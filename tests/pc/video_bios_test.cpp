/*
 * Drives the video BIOS of an emulated machine and checks what it leaves in the BIOS data area,
 * text memory and the graphics planes. Tests begin in text mode and switch with SetMode where they
 * need pixels; since that clears video memory, any background is painted afterwards. Character
 * output also builds a line record, which cursor moves, scrolls, flushes and mode sets hand to a
 * recording host. The last tests build machines with different display hardware and compare the
 * identification answers.
 */
#include "pc/video_bios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fonts/fonts.h"
#include "pc/machine.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

// A background where neighbouring pixels differ, written straight into the planes.
int Background(int x, int y) { return (x * 3 + y * 7 + 5) & 15; }

class VideoBiosTest : public ::testing::Test {
 protected:
  pc::VideoBios& Video() { return machine.Video(); }

  // Bit p of the colour goes to plane p, and the leftmost pixel of a byte is bit 7. Pixel (9, 1)
  // lies in byte 81 under bit 0x40; its colour is (27 + 7 + 5) & 15 = 7, so planes 0 to 2 get the
  // bit set and plane 3 gets it cleared.
  void PaintBackground() {
    pc::Vga& vga = machine.VgaAdapter();
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const auto at = static_cast<std::size_t>(y * 80 + x / 8);
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        for (int p = 0; p < 4; ++p) {
          std::uint8_t& byte = vga.MutablePlane(p)[at];
          byte = (Background(x, y) >> p & 1) != 0 ? static_cast<std::uint8_t>(byte | bit)
                                                   : static_cast<std::uint8_t>(byte & ~bit);
        }
      }
    }
  }
  // A cell is a 16-bit word with the character in the low byte and the attribute in the high byte.
  // Row 2, column 5 is at offset (2 * 80 + 5) * 2 = 330.
  std::uint16_t Cell(int row, int column) {
    return machine.Read16(pc::kTextSegment, static_cast<std::uint16_t>((row * 80 + column) * 2));
  }
  void PutCell(int row, int column, std::uint16_t word) {
    machine.Write16(pc::kTextSegment, static_cast<std::uint16_t>((row * 80 + column) * 2), word);
  }
  // Writes text at the cursor the way PrintText does: character, then cursor one column on.
  void Write(const std::string& text, std::uint8_t attribute = 0x07) {
    for (char c : text) {
      Video().WriteCharacter(static_cast<std::uint8_t>(c), attribute);
      const auto [row, column] = Video().CursorPosition();
      // WriteCharacter leaves the cursor alone, so it is moved here. The column is not wrapped at
      // the end of the row, so the text has to fit on it.
      Video().SetCursorPosition(row, static_cast<std::uint8_t>(column + 1));
    }
  }
  // A glyph takes 16 bytes, one per pixel row, with its leftmost pixel in bit 7.
  bool GlyphBit(std::uint8_t character, int row, int column) {
    return (fonts::kCellFont8x16[character * 16 + row] >> (7 - column) & 1) != 0;
  }

  // Must stay declared before host: members are built in order, and host is constructed from the
  // machine.
  pc::Machine machine;
  RecordingHost host{machine};
};

TEST_F(VideoBiosTest, GraphicsModeSetsTheBiosDataAreaAndTheCellFont) {
  // Leaves a byte in a plane and a cursor away from the origin, so that the mode set has something
  // to undo.
  machine.VgaAdapter().MutablePlane(2)[1234] = 0x55;
  Video().SetCursorPosition(4, 9);
  Video().SetMode(pc::kGraphicsMode);
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kVideoMode), 0x12);
  EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kVideoColumns), 80);
  // The field holds the number of the last row, not the count: 480 pixel rows make 30 rows of 16.
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kVideoRows), 29);
  EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kCharacterHeight), 16);
  EXPECT_EQ(Video().CursorPosition(), std::make_pair(std::uint8_t{0}, std::uint8_t{0}));
  EXPECT_EQ(machine.VgaAdapter().Plane(2)[1234], 0) << "the mode set clears video memory";

  // Interrupt vector 43h points to the graphics character table, which is compared byte by byte
  // with the built-in font.
  const FarAddress font = machine.DosServices().GetVector(0x43);
  EXPECT_EQ(font.segment, pc::kVideoBiosSegment);
  EXPECT_EQ(font.offset, pc::kCellFontOffset);
  for (int i = 0; i < 256 * 16; ++i) {
    ASSERT_EQ(machine.Read8(font.segment, static_cast<std::uint16_t>(font.offset + i)), fonts::kCellFont8x16[i])
        << "font byte " << i;
  }
  const pc::VideoModeInfo info = Video().GetMode();
  EXPECT_EQ(info.mode, 0x12);
  EXPECT_EQ(info.columns, 80);
  EXPECT_EQ(info.page, 0);
}

TEST_F(VideoBiosTest, TextModeSetsTheBiosDataAreaAndBlanksTheScreen) {
  Video().SetMode(pc::kGraphicsMode);
  // Put into text memory while graphics mode is on, so the blank screen checked below has to come
  // from the second mode set.
  PutCell(3, 3, 0x1E41);
  Video().SetMode(pc::kTextMode);
  EXPECT_EQ(machine.VideoModeNumber(), 0x03);
  EXPECT_EQ(Video().GetMode().mode, 0x03);
  EXPECT_EQ(Video().GetMode().columns, 80);
  // Again the last row number, for 25 rows.
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kVideoRows), 24);
  EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kCharacterHeight), 16);
  for (int row = 0; row < 25; ++row) {
    // 0x0720 is a space with attribute 7.
    for (int column = 0; column < 80; ++column) ASSERT_EQ(Cell(row, column), 0x0720) << row << "," << column;
  }
}

// No mode is set first: the neighbours being 0x0720 relies on a new machine starting with a blank
// text screen.
TEST_F(VideoBiosTest, TextModeCharacterGoesToTheCursorsCellWithItsAttribute) {
  Video().SetCursorPosition(2, 5);
  Video().WriteCharacter('A', 0x1E);
  EXPECT_EQ(Cell(2, 5), 0x1E41);
  EXPECT_EQ(Cell(2, 4), 0x0720);
  EXPECT_EQ(Cell(2, 6), 0x0720);
  EXPECT_EQ(Video().CursorPosition(), std::make_pair(std::uint8_t{2}, std::uint8_t{5}))
      << "writing a character leaves the cursor where it is";
}

TEST_F(VideoBiosTest, GraphicsCharacterPaintsAnOpaqueCellInItsColour) {
  Video().SetMode(pc::kGraphicsMode);
  PaintBackground();
  Video().SetCursorPosition(2, 5);
  Video().WriteCharacter('A', 0x0C);
  // The cell at row 2, column 5 covers y 32 to 47 and x 40 to 47. The loops go one cell further on
  // each side, so painting outside it is noticed.
  for (int y = 16; y < 64; ++y) {
    for (int x = 32; x < 56; ++x) {
      const bool inCell = y >= 32 && y < 48 && x >= 40 && x < 48;
      // Clear glyph bits become colour 0 instead of letting the background through, which is what
      // makes the cell opaque.
      const int expected = !inCell ? Background(x, y) : GlyphBit('A', y - 32, x - 40) ? 12 : 0;
      ASSERT_EQ(PixelAt(machine, x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(VideoBiosTest, GraphicsCharacterWithBitSevenIsExclusiveOred) {
  Video().SetMode(pc::kGraphicsMode);
  PaintBackground();
  Video().SetCursorPosition(29, 79);  // the last cell of the screen
  // Bit 7 of the attribute asks for XOR and the remaining bits give colour 3, so a background
  // pixel of colour 5 turns into 6.
  Video().WriteCharacter(0xDB, 0x83);  // a full block, colour 3, XOR
  for (int y = 464; y < 480; ++y) {
    for (int x = 632; x < 640; ++x) {
      const int glyph = GlyphBit(0xDB, y - 464, x - 632) ? 3 : 0;
      ASSERT_EQ(PixelAt(machine, x, y), Background(x, y) ^ glyph) << x << "," << y;
    }
  }
  // The cursor has not moved, so the same character hits the same cell and the second XOR restores
  // the background: 6 ^ 3 = 5.
  Video().WriteCharacter(0xDB, 0x83);
  for (int y = 464; y < 480; ++y) {
    for (int x = 632; x < 640; ++x) ASSERT_EQ(PixelAt(machine, x, y), Background(x, y)) << x << "," << y;
  }
}

TEST_F(VideoBiosTest, TextScrollMovesTheWindowUpAndBlanksItsLastRow) {
  for (int row = 0; row < 25; ++row) {
    // Gives each row its own attribute and letter, so a moved cell shows which row it came from.
    for (int column = 0; column < 80; ++column) PutCell(row, column, static_cast<std::uint16_t>(row << 8 | ('A' + row)));
  }
  // The arguments are line count, fill attribute, then top row, left column, bottom row and right
  // column, all bounds inclusive. Row 22 ends up with the contents of row 23, and row 23 becomes
  // spaces in attribute 0x17.
  Video().ScrollUp(1, 0x17, 0, 0, 23, 79);
  for (int column = 0; column < 80; column += 13) {
    for (int row = 0; row < 23; ++row) {
      ASSERT_EQ(Cell(row, column), static_cast<std::uint16_t>((row + 1) << 8 | ('A' + row + 1))) << row;
    }
    EXPECT_EQ(Cell(23, column), 0x1720);
    EXPECT_EQ(Cell(24, column), 24 << 8 | ('A' + 24)) << "rows below the window stay";
  }
}

TEST_F(VideoBiosTest, TextScrollOfNoLinesClearsOnlyTheWindow) {
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) PutCell(row, column, 0x0758);
  }
  // A count of zero blanks the whole window instead of moving it. Both corners belong to it, so
  // rows 5 to 6 and columns 10 to 20 change.
  Video().ScrollUp(0, 0x70, 5, 10, 6, 20);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const bool inside = row >= 5 && row <= 6 && column >= 10 && column <= 20;
      ASSERT_EQ(Cell(row, column), inside ? 0x7020 : 0x0758) << row << "," << column;
    }
  }
}

TEST_F(VideoBiosTest, GraphicsScrollMovesPixelRowsUpByWholeCells) {
  Video().SetMode(pc::kGraphicsMode);
  PaintBackground();
  // Cell rows 0 to 28 are pixel rows 0 to 463. One line is 16 pixel rows, so 448 to 463 are filled
  // with colour 0, and 464 onwards lie outside the window.
  Video().ScrollUp(1, 0, 0, 0, 28, 79);
  for (int y = 0; y < 480; ++y) {
    // A step of 7 makes the samples fall on all eight bit positions within a byte.
    for (int x = 0; x < 640; x += 7) {
      const int expected = y < 448 ? Background(x, y + 16) : y < 464 ? 0 : Background(x, y);
      ASSERT_EQ(PixelAt(machine, x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(VideoBiosTest, GraphicsScrollOfAWindowFillsWithTheAttributesColour) {
  Video().SetMode(pc::kGraphicsMode);
  PaintBackground();
  // The window covers y 16 to 63 and x 80 to 159. Two lines are 32 pixel rows, so y 16 to 31 take
  // their pixels from 32 rows below, and y 32 to 63 are filled with colour 5.
  Video().ScrollUp(2, 5, 1, 10, 3, 19);  // cell rows 1..3, cell columns 10..19
  for (int y = 0; y < 80; ++y) {
    for (int x = 72; x < 168; ++x) {
      const bool inside = y >= 16 && y < 64 && x >= 80 && x < 160;
      const int expected = !inside ? Background(x, y) : y < 32 ? Background(x, y + 32) : 5;
      ASSERT_EQ(PixelAt(machine, x, y), expected) << x << "," << y;
    }
  }
  // A count of zero fills the window here too; as the window is the full screen, opposite corners
  // are sampled.
  Video().ScrollUp(0, 9, 0, 0, 29, 79);
  EXPECT_EQ(PixelAt(machine, 0, 0), 9);
  EXPECT_EQ(PixelAt(machine, 639, 479), 9);
}

// --- The line record that the host receives -------------------------------

TEST_F(VideoBiosTest, ALineEndHandsTheLineWithItsAttributes) {
  Write("AB", 0x1F);
  // Moving to column 0 of the next row is what counts as a line end. The record carries one
  // attribute for each character.
  Video().SetCursorPosition(1, 0);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "AB");
  EXPECT_EQ(host.lineAttributes[0], (std::vector<std::uint8_t>{0x1F, 0x1F}));
  EXPECT_FALSE(host.lineInGraphicsMode[0]);
}

TEST_F(VideoBiosTest, ALineEndWithoutTextIsAnEmptyLine) {
  // A jump over several rows with nothing written yields no line. The following step from row 3 to
  // the start of row 4 does, even though it is empty.
  Video().SetCursorPosition(3, 0);
  Video().SetCursorPosition(4, 0);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "");
}

TEST_F(VideoBiosTest, MovingAlongTheRowKeepsOneLine) {
  Write("AB");
  // The cursor stands at column 2 after AB, so the skipped columns 2 to 4 appear as three spaces
  // in the record.
  Video().SetCursorPosition(0, 5);
  Write("C");
  EXPECT_TRUE(host.lines.empty());
  Video().SetCursorPosition(1, 0);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "AB   C");
}

TEST_F(VideoBiosTest, AScrollOnTheLastRowEndsTheLineOnce) {
  Video().SetCursorPosition(23, 0);
  Write("LAST");
  // The cursor is on the bottom row of the window, so scrolling by one line ends the text line.
  // Setting the cursor to the same row afterwards must not deliver it a second time.
  Video().ScrollUp(1, 0, 0, 0, 23, 79);
  Video().SetCursorPosition(23, 0);  // the cursor stays on the last row
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "LAST");
  Video().ScrollUp(1, 0, 0, 0, 23, 79);  // an empty line end on the last row
  ASSERT_EQ(host.lines.size(), 2u);
  EXPECT_EQ(host.lines[1], "");
}

TEST_F(VideoBiosTest, AScrollFromTheRowBelowTheWindowEndsTheLineOnce) {
  Video().SetCursorPosition(24, 0);  // the status row, under the text area
  Write("STATUS");
  // The window stops at row 23, one above the cursor. The scroll and the cursor move that follows
  // it must yield one line between them, not two.
  Video().ScrollUp(1, 0, 0, 0, 23, 79);
  Video().SetCursorPosition(23, 0);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "STATUS");
}

TEST_F(VideoBiosTest, ClearingTheScreenIsNoLineEnd) {
  Video().SetCursorPosition(23, 0);
  // A clear, with a count of zero, ends no line, not even with the cursor inside the window.
  Video().ScrollUp(0, 0x07, 0, 0, 24, 79);
  Video().ScrollUp(1, 0x07, 0, 0, 24, 79);  // a scroll above the cursor's row ends nothing either
  // Goes to column 0, but of a row that is not the next one, and with no text pending, so it hands
  // over nothing.
  Video().SetCursorPosition(10, 0);
  EXPECT_TRUE(host.lines.empty());
}

TEST_F(VideoBiosTest, ACursorJumpToAnotherRowHandsOnlyAWrittenLine) {
  Video().SetCursorPosition(3, 4);
  Write("X");
  // Leaving the row hands over the pending text, although the target is neither the next row nor
  // column 0. The record counts from column 0, hence four spaces before the X.
  Video().SetCursorPosition(10, 5);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "    X");
  Video().SetCursorPosition(12, 0);  // a jump with nothing written
  EXPECT_EQ(host.lines.size(), 1u);
}

TEST_F(VideoBiosTest, FlushHandsAnUnendedLineAndNothingElse) {
  // With nothing pending a flush stays silent, unlike a line end, which would deliver an empty
  // line.
  Video().FlushTextLine();
  EXPECT_TRUE(host.lines.empty());
  Write("PROMPT>");
  Video().FlushTextLine();
  // The first flush emptied the record, so this one adds nothing.
  Video().FlushTextLine();
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "PROMPT>");
}

TEST_F(VideoBiosTest, AModeSetHandsTheUnendedLineOfTheOldMode) {
  Write("BYE");
  // The pending text is delivered with the text mode flag, although the call switches to graphics.
  // The cursor returns to row 0, column 0, so the next record is G without leading spaces.
  Video().SetMode(pc::kGraphicsMode);
  Write("G");
  Video().SetCursorPosition(1, 0);
  ASSERT_EQ(host.lines.size(), 2u);
  EXPECT_EQ(host.lines[0], "BYE");
  EXPECT_FALSE(host.lineInGraphicsMode[0]);
  EXPECT_EQ(host.lines[1], "G");
  EXPECT_TRUE(host.lineInGraphicsMode[1]);
}

// --- Display identification ------------------------------------------------

TEST(VideoBiosDisplay, AnswersOfEachDisplay) {
  // Not all columns are checked for all displays: activeDisplay counts where combinationAl is
  // 0x1A, and egaBh and egaCl count where egaBl is not 0x10. The zeros in the other rows are never
  // compared.
  struct Case {
    const char* name;
    pc::DisplayHardware display;
    std::uint8_t combinationAl;
    std::uint8_t activeDisplay;
    std::uint8_t egaBl;  // 10h: no EGA answered
    std::uint8_t egaBh;
    std::uint8_t egaCl;
    std::uint16_t crtPort;
  };
  // The controller port does not simply follow monochrome or colour: monochrome VGA expects 0x3B4,
  // while monochrome MCGA expects 0x3D4.
  const Case cases[] = {
      {"vga", pc::DisplayHardware::Vga(), 0x1A, 0x08, 0x03, 0, 0x09, 0x3D4},
      {"vga monochrome", pc::DisplayHardware::VgaMonochrome(), 0x1A, 0x07, 0x03, 1, 0x09, 0x3B4},
      {"ega", pc::DisplayHardware::Ega(), 0x00, 0, 0x03, 0, 0x09, 0x3D4},
      {"ega monochrome", pc::DisplayHardware::EgaMonochrome(), 0x00, 0, 0x03, 1, 0x0B, 0x3B4},
      {"cga", pc::DisplayHardware::Cga(), 0x00, 0, 0x10, 0, 0, 0x3D4},
      {"mda", pc::DisplayHardware::Mda(), 0x00, 0, 0x10, 0, 0, 0x3B4},
      {"hercules", pc::DisplayHardware::Hercules(), 0x00, 0, 0x10, 0, 0, 0x3B4},
      {"mcga", pc::DisplayHardware::Mcga(), 0x1A, 0x0C, 0x10, 0, 0, 0x3D4},
      {"mcga monochrome", pc::DisplayHardware::McgaMonochrome(), 0x1A, 0x0B, 0x10, 0, 0, 0x3D4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::MachineOptions options;
    options.display = c.display;
    // The display is passed in through the constructor options, so each case builds its own
    // machine.
    pc::Machine machine(options);
    const pc::DisplayCombination combination = machine.Video().ReadDisplayCombination();
    EXPECT_EQ(combination.al, c.combinationAl);
    if (c.combinationAl == 0x1A) {
      EXPECT_EQ(combination.active, c.activeDisplay);
    }
    const pc::EgaInformation ega = machine.Video().GetEgaInformation();
    EXPECT_EQ(ega.bl, c.egaBl);
    if (c.egaBl != 0x10) {
      EXPECT_EQ(ega.bh, c.egaBh);
      EXPECT_EQ(ega.cl, c.egaCl);
    }
    EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kCrtControllerPort), c.crtPort);
  }
}

TEST(VideoBiosDisplay, HostOptionNamesGiveThePresets) {
  // Named returns an optional that is dereferenced here without a check, so these names have to
  // exist.
  EXPECT_TRUE(pc::DisplayHardware::Named("hercules")->herculesRetrace);
  EXPECT_EQ(pc::DisplayHardware::Named("mda")->crtControllerPort, 0x3B4);
  EXPECT_EQ(pc::DisplayHardware::Named("mcga")->activeDisplayCode, 0x0C);
  EXPECT_FALSE(pc::DisplayHardware::Named("ega")->displayCombinationSupported);
  EXPECT_FALSE(pc::DisplayHardware::Named("cga")->egaPresent);
  EXPECT_TRUE(pc::DisplayHardware::Named("vga")->offersGraphicsMode);
  // Names are matched by exact case, and an unknown name gives an empty optional rather than a
  // default display.
  EXPECT_FALSE(pc::DisplayHardware::Named("VGA").has_value());
  EXPECT_FALSE(pc::DisplayHardware::Named("svga").has_value());
}

}  // namespace
}  // namespace kestran::testing
