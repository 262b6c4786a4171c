// The desktop picture: hot spots, the frame, the labels and the page of icons,
// compared pixel by pixel with the layout painted on a Canvas.
#include "desktop/desktop_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "desktop/dos_files.h"
#include "desktop/menu_file.h"
#include "desktop_rig.h"
#include "fixtures/menu_files.h"
#include "platform/mouse.h"

namespace kestran {
namespace {

using testing::Canvas;
using testing::DesktopRig;
using testing::NumberedRecord;
using testing::ScreenMatches;
using testing::Speckle;
namespace fs = std::filesystem;

// The layout as the desktop defines it, written out here as numbers and never
// taken from desktop/desktop_layout.h, so a wrong constant there cannot be
// copied into the expectation: the slot grid's columns and rows, and below
// the frame's rectangles and the buttons' hot spots.
constexpr int kColumnLeft[8] = {24, 104, 184, 264, 344, 424, 504, 584};
constexpr int kRowTop[7] = {28, 92, 156, 220, 284, 348, 412};
// Ids 1 to 3 belong to the buttons, so the grid starts at 4 and is filled row by row. Slot 13
// gives index 9: column 1 (left 104) and row 1 (top 92). Ids outside 4..59 would index past one of
// the two arrays.
int LeftOf(int slot) { return kColumnLeft[(slot - 4) % 8]; }
int TopOf(int slot) { return kRowTop[(slot - 4) / 8]; }

// Strips blanks and NULs from the end alone. Leading and inner blanks stay, because they count
// towards a line's length and so towards its centring.
std::string Trimmed(std::string_view text) {
  std::string result(text);
  while (!result.empty() && (result.back() == ' ' || result.back() == '\0')) result.pop_back();
  return result;
}

// A label's two lines, each centred on its slot over a box of its own.
void ExpectLabel(Canvas& canvas, int slot, std::string_view label, int text, int box) {
  // Callers pass at least ten characters, since substr throws when the second half would start
  // beyond the end of the label.
  const int left = LeftOf(slot);
  const int bottom = TopOf(slot) + 31;
  for (int half = 0; half < 2; ++half) {
    const std::string line = Trimmed(label.substr(static_cast<std::size_t>(10 * half), 10));
    const int n = static_cast<int>(line.size());
    // A blank half paints neither text nor box, so whatever lies beneath must still show there.
    if (n == 0) continue;
    // The division drops the odd character: "ABC" in slot 4 starts at 24 + 16 - 8 = 32, just as a
    // two-character line would.
    const int x = left + 16 - n / 2 * 8;
    // The first box covers rows bottom + 2 to bottom + 11 and the second starts on that last row.
    // They share one row, but the first line's glyphs end at bottom + 10 and are not cut.
    const int y = bottom + (half == 0 ? 3 : 12);
    // The box is 8n + 1 columns wide because RomText puts each glyph one column to the right of
    // its cell; the last glyph's final column is x + 8n.
    canvas.Fill(x, y - 1, x + 8 * n, y + 8, box);
    canvas.RomText(line, x, y, text);
  }
}

// The black frame lies one pixel outside the 32x32 picture. The label's first box starts on row
// top + 33, directly below the frame's last row, so the three steps don't paint over each other.
void ExpectIcon(Canvas& canvas, int slot, const IconRecord& record) {
  canvas.Tile(LeftOf(slot), TopOf(slot), record.image);
  canvas.Box(LeftOf(slot) - 1, TopOf(slot) - 1, LeftOf(slot) + 32, TopOf(slot) + 32, colour::kBlack);
  ExpectLabel(canvas, slot, std::string_view(record.label.data(), 20), colour::kWhite, colour::kBlack);
}

// The blue fill wipes a previous indicator before the text goes on. A long text such as " 580 of
// 580" has 11 characters and would reach column 648; the canvas drops what lies beyond 639.
void ExpectIndicator(Canvas& canvas, const std::string& text) {
  canvas.Fill(560, 464, 639, 479, colour::kBlue);
  canvas.RomText(text, 560, 468, colour::kWhite);
}

// --- ResetHotSpots ----------------------------------------------------------------

TEST(ResetHotSpotsTest, WritesTheButtonsAndTheFiftySixSlotsRowByRow) {
  DesktopRig rig;
  // The rig's constructor has already set up the hot spots, so the table is spoiled first. An
  // entry or a count that ResetHotSpots failed to write would keep these values and show up below.
  rig.state.hotSpotTable.fill(HotSpot{-1, -1, -1, -1, -1});
  rig.state.hotSpotCount = 3;
  ResetHotSpots(rig.state);

  ASSERT_EQ(rig.state.hotSpotCount, 59);
  auto same = [](const HotSpot& a, const HotSpot& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.id == b.id;
  };
  // The fields run top, left, bottom, right, id, and the bottom and right edges belong to the
  // spot.
  EXPECT_TRUE(same(rig.state.hotSpotTable[0], {0, 0, 16, 16, 1}));
  EXPECT_TRUE(same(rig.state.hotSpotTable[1], {0, 605, 16, 621, 2}));
  EXPECT_TRUE(same(rig.state.hotSpotTable[2], {0, 623, 16, 639, 3}));
  // The entry number is both the spot's id and its position counted from one, so slot 4 sits at
  // index 3 and slot 59 at index 58.
  int entry = 4;
  for (const int top : kRowTop) {
    for (const int left : kColumnLeft) {
      const HotSpot want{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                         static_cast<std::int16_t>(top + 31), static_cast<std::int16_t>(left + 31),
                         static_cast<std::int16_t>(entry)};
      EXPECT_TRUE(same(rig.state.hotSpotTable[static_cast<std::size_t>(entry - 1)], want)) << "entry " << entry;
      ++entry;
    }
  }
}

// Landmarks of the desktop's clickable places: the edges of each spot and the
// gaps between them, as a click there would find them.
TEST(ResetHotSpotsTest, TheSpotsCoverTheirLandmarksAndLeaveTheGapsOut) {
  DesktopRig rig;
  ResetHotSpots(rig.state);
  // Looks a point up with inclusive edges and returns the first spot that holds it, or kNoSlot. It
  // walks hotSpotCount entries, so a wrong count also changes the answers.
  const auto spotAt = [&rig](int x, int y) {
    for (int i = 0; i < rig.state.hotSpotCount; ++i) {
      const HotSpot& spot = rig.state.hotSpotTable[static_cast<std::size_t>(i)];
      if (y >= spot.top && y <= spot.bottom && x >= spot.left && x <= spot.right) return int{spot.id};
    }
    return int{kNoSlot};
  };
  struct Landmark {
    int x, y, id;
    const char* what;
  };
  // The buttons' spots reach row 16 although their grey faces stop above the black line on row 15.
  // The last slot's corner follows from its origin: 584 + 31 = 615 and 412 + 31 = 443.
  const Landmark landmarks[] = {
      {0, 0, kMenuButton, "the menu button's corner"},
      {16, 16, kMenuButton, "one row and one column past the drawn menu button"},
      {17, 0, kNoSlot, "the title bar"},
      {604, 8, kNoSlot, "the gap before the previous-page button"},
      {605, 16, kPreviousPage, "the previous-page button, one row below it"},
      {621, 0, kPreviousPage, "the previous-page button's right edge"},
      {622, 8, kNoSlot, "the gap between the page buttons"},
      {623, 0, kNextPage, "the next-page button's left edge"},
      {639, 16, kNextPage, "the next-page button, one row below it"},
      {639, 17, kNoSlot, "below the next-page button"},
      {24, 28, kFirstSlot, "the first slot's top left"},
      {55, 59, kFirstSlot, "the first slot's bottom right"},
      {56, 28, kNoSlot, "right of the first slot"},
      {104, 28, kFirstSlot + 1, "the second column"},
      {24, 92, kFirstSlot + 8, "the second row"},
      {615, 443, kLastSlotId, "the last slot's bottom right"},
      {616, 443, kNoSlot, "right of the last slot"},
  };
  for (const Landmark& landmark : landmarks) {
    EXPECT_EQ(spotAt(landmark.x, landmark.y), landmark.id) << landmark.what;
  }
}

// --- DrawFrame --------------------------------------------------------------------

class DrawFrameTest : public ::testing::Test {
 protected:
  DrawFrameTest() {
    // On a speckled screen a pixel that DrawFrame should paint but misses, or should leave but
    // paints, differs from the expectation.
    rig.Paint(Speckle);
    // The leading " - " joins the date to the time: eight characters from x = 8 end where the date
    // starts, at 72.
    rig.state.dateLine = " - Friday, Dec. 20, 2024";
    rig.state.menuPath = "C:\\MENUS\\MAIN.MNU";
  }

  // The frame over the screen as it is now, with this title and time.
  Canvas ExpectedFrame(const std::string& title, const std::string& time) {
    // Halving drops an odd character, so a 33-character title starts at 312 - 16 * 8 = 184. The
    // title tests use the other overload, with the position worked out by hand.
    return ExpectedFrame(title, 312 - static_cast<int>(title.size()) / 2 * 8, time);
  }
  Canvas ExpectedFrame(const std::string& title, int titleX, const std::string& time) {
    // Copies the screen as it stands, so this has to run before DrawFrame; the columns the frame
    // leaves alone then keep their speckle in the expectation.
    Canvas canvas = Canvas::OfScreen(rig.machine);
    canvas.Fill(17, 0, 603, 15, colour::kBlue);
    canvas.Fill(0, 464, 639, 479, colour::kBlue);
    canvas.Fill(0, 0, 15, 15, colour::kLightGrey);
    canvas.Box(2, 6, 12, 9, colour::kDarkGrey);
    canvas.Fill(623, 0, 639, 15, colour::kLightGrey);
    canvas.Fill(605, 0, 621, 15, colour::kLightGrey);
    // Painted after the bars and buttons, so the black line also crosses the buttons' last row and
    // the columns 16, 604 and 622 between the fills.
    canvas.Fill(0, 15, 639, 15, colour::kBlack);
    // Starting at 622 puts the first glyph column on 623, the button's left edge, because of
    // RomText's one-column shift.
    canvas.RomText(">>", 622, 4, colour::kBlack);
    canvas.RomText("<<", 605, 4, colour::kBlack);
    // Comes after the buttons and their arrows, since a long title runs over them instead of being
    // cut.
    canvas.RomText(title, titleX, 4, colour::kWhite);
    canvas.RomText(time, 8, 468, colour::kWhite);
    canvas.RomText(rig.state.dateLine, 72, 468, colour::kWhite);
    return canvas;
  }

  // Changes the time and keeps the machine's date. The ticks count from midnight, about 18.2 to
  // the second.
  void SetClock(std::uint32_t ticks) { rig.machine.SetClock(rig.machine.Today(), ticks); }

  DesktopRig rig;
};

TEST_F(DrawFrameTest, DrawsBarsButtonsTitleClockAndDateAsLaidOut) {
  SetClock(824690);  // 12:34:56.50
  const Canvas expected = ExpectedFrame("K e s t r a n - C:\\MENUS\\MAIN.MNU", "12:34:57");
  DrawFrame(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
}

TEST_F(DrawFrameTest, LeavesColumnsSixteen604And622OfTheTopRowsAlone) {
  DrawFrame(rig.state);
  // The black line takes row 15 in these columns too, so the untouched part ends at row 14.
  for (int y = 0; y <= 14; ++y) {
    for (const int x : {16, 604, 622}) EXPECT_EQ(testing::PixelAt(rig.machine, x, y), Speckle(x, y)) << x << "," << y;
  }
  EXPECT_EQ(testing::PixelAt(rig.machine, 16, 15), colour::kBlack);
}

struct TitleCase {
  const char* name;
  std::size_t pathLength;  // the title is 16 characters longer
  int x;                   // where the title starts
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the struct's raw bytes.
void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }


// DrawFrameTest already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DrawFrameTitleTest : public DrawFrameTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(DrawFrameTitleTest, CentresTheTitleWithoutClippingIt) {
  // Three characters of drive and root, then letters up to four short of the length, then the
  // extension: for 17 that is 3 + 10 + 4. The letters change with their position, so a title
  // shifted by whole characters cannot match.
  std::string path = "C:\\";
  while (path.size() + 4 < GetParam().pathLength) path += static_cast<char>('A' + path.size() % 26);
  path += ".MNU";
  ASSERT_EQ(path.size(), GetParam().pathLength);
  rig.state.menuPath = path;
  SetClock(0);
  const Canvas expected = ExpectedFrame("K e s t r a n - " + path, GetParam().x, "00:00:00");
  DrawFrame(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
}

// Each x is 312 less eight times half the title's length, rounded down: 74 characters give 312 -
// 296 = 16 and end at column 608, past the button's edge at 605; 80 give -8; 99 give 312 - 392 =
// -80.
INSTANTIATE_TEST_SUITE_P(Lengths, DrawFrameTitleTest,
                         ::testing::Values(TitleCase{"OddLength33", 17, 184},
                                           TitleCase{"Length74RunsOverThePreviousPageButton", 58, 16},
                                           TitleCase{"Length80LosesItsFirstCharacterAtTheLeft", 64, -8},
                                           TitleCase{"Length99RunsOffBothEdges", 83, -80}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DrawFrameTest, TheClockIsTheDosTimeRoundedToTheNearestSecond) {
  struct Case {
    std::uint32_t ticks;
    const char* text;
  };
  // The pairs sit on both sides of the half second. Rounding up has to carry: 00:59:59.54 moves
  // the minute and the hour, and 23:59:59.50 wraps round to midnight instead of reading 24:00:00.
  const Case cases[] = {
      {824681, "12:34:56"},   // 12:34:56.01
      {824689, "12:34:56"},   // 12:34:56.45
      {824690, "12:34:57"},   // 12:34:56.50
      {65535, "01:00:00"},    // 00:59:59.54
      {1573030, "23:59:59"},  // 23:59:59.45
      {1573031, "00:00:00"},  // 23:59:59.50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Repainting removes the previous case's frame, so each pass also checks the whole frame
    // afresh.
    rig.Paint(Speckle);
    SetClock(c.ticks);
    const Canvas expected = ExpectedFrame("K e s t r a n - C:\\MENUS\\MAIN.MNU", c.text);
    DrawFrame(rig.state);
    EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  }
}

TEST_F(DrawFrameTest, EndsByShowingThePointer) {
  std::int16_t present = 0;
  MouseInit(rig.state, present);
  ASSERT_EQ(present, kTrue);
  // Guards the final check: the pointer is still hidden here, so it is DrawFrame that makes it
  // visible.
  ASSERT_FALSE(rig.machine.Mouse().PointerVisible());
  DrawFrame(rig.state);
  EXPECT_TRUE(rig.machine.Mouse().PointerVisible());
}

// --- DrawIconLabel ----------------------------------------------------------------

struct LabelCase {
  const char* name;
  SlotId slot;
  std::string label;  // 20 characters
};
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }


// Fills up to the fixed width of a label; resize would also cut a longer text to 20.
std::string Pad20(std::string text, char pad = ' ') {
  text.resize(20, pad);
  return text;
}

class DrawIconLabelTest : public ::testing::TestWithParam<LabelCase> {
 protected:
  DrawIconLabelTest() { rig.Paint(Speckle); }
  DesktopRig rig;
};

TEST_P(DrawIconLabelTest, DrawsBothHalvesCentredInEitherColourPair) {
  const LabelCase& c = GetParam();
  ASSERT_EQ(c.label.size(), 20u);
  // The entries count from zero, so slot 4 is entry 0. Exactly 20 bytes are copied, without a
  // terminator.
  std::memcpy(rig.state.page.slotLabels[static_cast<std::size_t>(c.slot - 4)].data(), c.label.data(), 20);
  for (const auto& [text, box] : {std::pair{colour::kWhite, colour::kBlack}, std::pair{colour::kBlack, colour::kWhite}}) {
    // Taken afresh in each pass, so the second colour pair is drawn over the first and has to
    // cover it completely.
    Canvas expected = Canvas::OfScreen(rig.machine);
    ExpectLabel(expected, c.slot, c.label, text, box);
    DrawIconLabel(rig.state, c.slot, text, box);
    EXPECT_TRUE(ScreenMatches(rig.machine, expected)) << "text " << text << " on " << box;
  }
}

// Ten characters start 40 pixels left of the slot's middle: 24 + 16 - 40 = 0 in column 0, and 584
// + 16 - 40 = 560 in column 7, where the box would end one column past the screen. The NUL case
// passes its length of 13, because a std::string built from the bare literal would stop at the
// first NUL.
INSTANTIATE_TEST_SUITE_P(
    Labels, DrawIconLabelTest,
    ::testing::Values(LabelCase{"TwoLinesOfOddAndEvenLength", 4, Pad20("ABC       DEFGH")},
                      LabelCase{"TwentyBlanksDrawNothing", 20, Pad20("")},
                      LabelCase{"OnlyTheSecondHalf", 13, Pad20("          SECOND")},
                      LabelCase{"LeadingBlanksCount", 30, Pad20("  AB        X")},
                      LabelCase{"NulPaddingIsLikeBlanks", 45, Pad20(std::string("WORD\0\0\0\0\0\0TWO", 13), '\0')},
                      LabelCase{"TenCharactersInColumnZeroStartAtZero", 52, "ABCDEFGHIJKLMNOPQRST"},
                      LabelCase{"TenCharactersInColumnSevenAreClippedAt640", 59, "ABCDEFGHIJKLMNOPQRST"},
                      LabelCase{"BlanksInsideStay", 11, Pad20("A B C     1 2")}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DrawIconLabelEdgeTest, ATenCharacterLineSpansItsExactColumns) {
  DesktopRig rig;
  std::memcpy(rig.state.page.slotLabels[52].data(), "MMMMMMMMMMMMMMMMMMMM", 20);  // slot 56, column 4: left 344
  std::memcpy(rig.state.page.slotLabels[7].data(), "MMMMMMMMMMMMMMMMMMMM", 20);   // slot 11, column 7: left 584
  DrawIconLabel(rig.state, 56, colour::kBlack, colour::kWhite);
  DrawIconLabel(rig.state, 11, colour::kBlack, colour::kWhite);
  // Slot 56: bottom 443, so line 1 at y = 446 on a box from row 445; x = 344 + 16 - 40 = 320, box to 400.
  EXPECT_EQ(testing::PixelAt(rig.machine, 319, 445), colour::kBlack);
  // Rows 445 and 61 are the boxes' top rows, one above the glyphs, so these probes see the box
  // colour whatever the font draws.
  EXPECT_EQ(testing::PixelAt(rig.machine, 320, 445), colour::kWhite);
  EXPECT_EQ(testing::PixelAt(rig.machine, 400, 445), colour::kWhite);
  EXPECT_EQ(testing::PixelAt(rig.machine, 401, 445), colour::kBlack);
  // Slot 11: x = 560, its box (from row 61) would end at 640.
  EXPECT_EQ(testing::PixelAt(rig.machine, 639, 61), colour::kWhite);
  EXPECT_EQ(testing::PixelAt(rig.machine, 559, 61), colour::kBlack);
}

TEST(DrawIconLabelEdgeTest, LeavesThePointerAlone) {
  DesktopRig rig;
  std::int16_t present = 0;
  MouseInit(rig.state, present);
  MouseShow(rig.state);
  std::memcpy(rig.state.page.slotLabels[0].data(), "LABEL               ", 20);
  DrawIconLabel(rig.state, 4, colour::kWhite, colour::kBlack);
  // One MouseInit and one MouseShow leave the counter at 0; an unmatched hide in DrawIconLabel
  // would leave it below that.
  EXPECT_EQ(rig.machine.Mouse().VisibilityCounter(), 0);
}

// --- DrawPage ---------------------------------------------------------------------

class DrawPageTest : public ::testing::Test {
 protected:
  // The pointer is on before a page is drawn, so the tests can tell that it is still, or again,
  // visible at the end.
  DrawPageTest() {
    std::int16_t present = 0;
    MouseInit(rig.state, present);
    MouseShow(rig.state);
    rig.Paint(Speckle);
    // The rig maps drive C: to its temporary directory, so this DOS path and MenuFile() are the
    // same file.
    rig.state.menuPath = "C:\\MAIN.MNU";
  }

  fs::path MenuFile() const { return rig.directory.File("MAIN.MNU"); }
  // Validation has to follow the write, because it sets the page count that DrawPage works from.
  // Tests that damage the file later do so after this call, to make the stored count and the file
  // disagree.
  void Menu(int icons) {
    testing::WriteNumberedMenu(MenuFile(), icons);
    ValidateMenuFile(rig.state);
  }

  // The screen as it is now with the desktop area black, records first..last in
  // slots 4.., the indicator and slot 4 highlighted.
  Canvas ExpectedPage(int first, int last, const std::string& indicator) {
    // Call this before DrawPage, since the bars outside rows 16..463 are taken from the screen.
    Canvas canvas = Canvas::OfScreen(rig.machine);
    canvas.Fill(0, 16, 639, 463, colour::kBlack);
    for (int r = first; r <= last; ++r) ExpectIcon(canvas, 4 + r - first, NumberedRecord(r));
    ExpectIndicator(canvas, indicator);
    // Painted last: it replaces slot 4's normal label with the highlighted one in the same boxes.
    // An empty page, passed as first 1 and last 0, gets no highlight.
    if (last >= first) ExpectLabel(canvas, 4, testing::NumberedLabel(first), colour::kBlack, colour::kWhite);
    return canvas;
  }

  // Counts the calls of one DOS function since the machine started or since the last
  // ResetCallCounts.
  std::uint64_t Calls(std::uint8_t function) { return rig.machine.DosServices().Calls(function); }

  DesktopRig rig;
};

TEST_F(DrawPageTest, ThreeIconsFillSlotsFourToSixOverACleanDesktop) {
  Menu(3);
  // A selection left from elsewhere; DrawPage has to move it back to slot 4.
  rig.state.page.selectedSlot = 9;
  const Canvas expected = ExpectedPage(1, 3, " 1 of 1");
  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  EXPECT_EQ(rig.state.page.lastSlot, 6);
  EXPECT_EQ(rig.state.page.selectedSlot, 4);
  EXPECT_TRUE(rig.machine.Mouse().PointerVisible());
  EXPECT_TRUE(rig.host.speaker.empty());
}

TEST_F(DrawPageTest, AFullPageShowsFiftySixIconsAndKeepsTheirEntries) {
  Menu(60);
  const Canvas expected = ExpectedPage(1, 56, " 1 of 2");
  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  EXPECT_EQ(rig.state.page.lastSlot, 59);
  for (int slot = 4; slot <= 59; ++slot) {
    const auto entry = static_cast<std::size_t>(slot - 4);
    // On page 1 slot 4 holds record 1, so a slot's record number is the slot less 3.
    EXPECT_EQ(rig.state.page.slotLabels[entry], NumberedRecord(slot - 3).label);
    EXPECT_EQ(Trimmed(std::string(rig.state.page.slotTargets[entry].data(), 15)),
              testing::NumberedTarget(slot - 3));
  }
}

TEST_F(DrawPageTest, TheLastPageOfFiftySevenIconsHoldsOneIconInSlotFour) {
  Menu(57);
  // 57 icons are one full page of 56 and one more, so record 57 is alone on page 2.
  rig.state.page.currentPage = 2;
  const Canvas expected = ExpectedPage(57, 57, " 2 of 2");
  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  EXPECT_EQ(rig.state.page.lastSlot, 4);
}

TEST_F(DrawPageTest, NoIconsReadNothingAndHighlightNoStaleLabel) {
  // One byte is less than a 555-byte record, so the menu has no icons but still counts as one
  // page.
  testing::WriteFileOfSize(MenuFile(), 1);
  ValidateMenuFile(rig.state);
  // Leftovers of an earlier page: were the highlight drawn regardless, this label would appear in
  // slot 4.
  std::memcpy(rig.state.page.slotLabels[0].data(), "OLD PAGE  LABEL     ", 20);
  rig.state.page.lastSlot = 9;
  const Canvas expected = ExpectedPage(1, 0, " 1 of 1");
  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  // 0 stands for a page without icons, as real slots start at 4.
  EXPECT_EQ(rig.state.page.lastSlot, 0);
  EXPECT_EQ(rig.state.page.selectedSlot, 4);
  EXPECT_EQ(Calls(pc::dos_function::kOpen), 0u);
}

TEST_F(DrawPageTest, APageReadsOnlyItsOwnRecordsOncePerSlot) {
  Menu(200);
  struct Case {
    std::int16_t page;
    int first, last;
    const char* indicator;
  };
  // Page p starts at record 56 * (p - 1) + 1, so page 3 starts at 113. The pages are taken out of
  // order, and page 1 after the short page 4 has to fill the slots that page left empty.
  for (const Case& c : {Case{3, 113, 168, " 3 of 4"}, Case{4, 169, 200, " 4 of 4"}, Case{1, 1, 56, " 1 of 4"}}) {
    SCOPED_TRACE(c.page);
    // Drops the calls made by the earlier pages, so the counts below belong to this one draw.
    rig.machine.DosServices().ResetCallCounts();
    rig.state.page.currentPage = c.page;
    const Canvas expected = ExpectedPage(c.first, c.last, c.indicator);
    DrawPage(rig.state);
    EXPECT_TRUE(ScreenMatches(rig.machine, expected));
    EXPECT_EQ(rig.state.page.lastSlot, 4 + c.last - c.first);
    EXPECT_EQ(Calls(pc::dos_function::kRead), static_cast<std::uint64_t>(c.last - c.first + 1));
    EXPECT_EQ(Calls(pc::dos_function::kOpen), 1u);
    EXPECT_EQ(Calls(pc::dos_function::kClose), 1u);
  }
}

TEST_F(DrawPageTest, TheLastOfFiveHundredEightyPagesOfAHugeFile) {
  // 32,472 records, one more than the limit lets through, written only where
  // page 580 (records 32,425..32,471) and the record beyond it lie.
  testing::WriteFileOfSize(MenuFile(), 555 * 32472);
  {
    // Opening for both reading and writing keeps the file's length; output alone would truncate
    // it. The enclosing block closes the stream, and so flushes the records, before the menu is
    // validated.
    std::fstream file(MenuFile(), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(32424) * 555);
    // The record beyond the limit gets a real picture too, so drawing it by mistake would change
    // the screen.
    for (int r = 32425; r <= 32472; ++r) {
      const IconRecord record = NumberedRecord(r);
      file.write(reinterpret_cast<const char*>(&record), IconRecord::kSize);
    }
  }
  ValidateMenuFile(rig.state);
  ASSERT_EQ(rig.state.page.pageCount, 580);
  rig.state.page.currentPage = 580;
  const Canvas expected = ExpectedPage(32425, 32471, " 580 of 580");
  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  // 579 full pages hold 32,424 records, which leaves 47 for the last: slots 4 to 50, with one read
  // each.
  EXPECT_EQ(rig.state.page.lastSlot, 50);
  EXPECT_EQ(Calls(pc::dos_function::kRead), 47u);
}

TEST_F(DrawPageTest, AReadOnlyMenuFileShowsItsIcons) {
  Menu(3);
  // Without write permission, a page draw that insisted on opening the file for writing could not
  // show these icons.
  fs::permissions(MenuFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Canvas expected = ExpectedPage(1, 3, " 1 of 1");
  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  EXPECT_EQ(rig.state.page.lastSlot, 6);
  EXPECT_TRUE(rig.host.speaker.empty());
  EXPECT_EQ(testing::ReadBytes(MenuFile()).size(), 3u * 555u);
}

TEST_F(DrawPageTest, AFailedReadShowsTheErrorLeavesTheSlotEmptyAndDrawsTheRest) {
  Menu(3);
  bool pointerShownDuringTheError = false;
  // Runs while the shell waits. Advancing the clock lets the error's timed wait come to an end,
  // and the flag notes whether the pointer was ever visible meanwhile.
  rig.host.onIdle = [&](pc::Machine& machine, pc::WaitKind, int) {
    pointerShownDuringTheError = pointerShownDuringTheError || machine.Mouse().PointerVisible();
    machine.AdvanceTicks(1);
  };
  // Injected after Menu, so the fault meets DrawPage's first read, that of record 1 for slot 4.
  rig.machine.DosServices().InjectFault(pc::DosFault::ShortTransfer(pc::dos_function::kRead, 300));
  Canvas expected = Canvas::OfScreen(rig.machine);
  expected.Fill(0, 16, 639, 463, colour::kBlack);
  // Row 30 is the bottom bar, rows 464 to 479, and column 2 starts at x = 8. The message stays on
  // the finished page, while slot 4 gets no icon and no highlighted label.
  expected.CellText("ERROR!    ", 30, 2, colour::kWhite, colour::kBlack);
  ExpectIcon(expected, 5, NumberedRecord(2));
  ExpectIcon(expected, 6, NumberedRecord(3));
  ExpectIndicator(expected, " 1 of 1");

  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  // The last slot is the highest one that loaded, not a count, so a gap at slot 4 doesn't lower
  // it.
  EXPECT_EQ(rig.state.page.lastSlot, 6);
  EXPECT_EQ(rig.host.speaker.size(), 2u);  // one tone, on and off
  EXPECT_FALSE(pointerShownDuringTheError);
  EXPECT_TRUE(rig.machine.Mouse().PointerVisible());
}

TEST_F(DrawPageTest, AnUnreadableSlotForgetsTheIconAnEarlierPageHadThere) {
  // Slot 4 fails while slots 5 and 6 load: its entries must not keep the
  // earlier page's target, which Enter on the highlighted slot 4 would run.
  Menu(3);
  DrawPage(rig.state);
  // Shows that the first draw did fill the entry; otherwise the checks for blanks below would
  // prove nothing.
  ASSERT_NE(TrimRight(std::string(rig.state.page.slotTargets[0].data(), 15)), "");
  rig.machine.DosServices().InjectFault(pc::DosFault::ShortTransfer(pc::dos_function::kRead, 300));
  DrawPage(rig.state);
  EXPECT_EQ(rig.state.page.lastSlot, 6);
  EXPECT_EQ(TrimRight(std::string(rig.state.page.slotTargets[0].data(), 15)), "");
  EXPECT_EQ(TrimRight(std::string(rig.state.page.slotLabels[0].data(), 20)), "");
  EXPECT_EQ(TrimRight(std::string(rig.state.page.slotPasswords[0].data(), 4)), "");
}

TEST_F(DrawPageTest, ARecordThatVanishedAfterTheCheckDoesNotBecomeTheLastSlot) {
  Menu(3);
  // Leaves two whole records and 100 bytes of the third, while the validated count still says
  // three, so the third read comes up short.
  fs::resize_file(MenuFile(), 555 * 2 + 100);
  DrawPage(rig.state);
  EXPECT_EQ(rig.state.page.lastSlot, 5);
  EXPECT_EQ(rig.host.speaker.size(), 2u);
  // Slot 6 stays desktop: no picture, no frame, no label.
  for (int y = TopOf(6) - 1; y <= TopOf(6) + 52; ++y) {
    // Wide enough for the longest label: ten characters would put the box from left - 24 to left +
    // 56, and the second line's box ends at top + 51.
    for (int x = LeftOf(6) - 24; x <= LeftOf(6) + 56; ++x) {
      ASSERT_EQ(testing::PixelAt(rig.machine, x, y), colour::kBlack) << x << "," << y;
    }
  }
}

TEST_F(DrawPageTest, AMenuThatCannotBeOpenedFailsEverySlotInTurn) {
  Menu(3);
  rig.machine.DosServices().InjectFault(
      pc::DosFault::Critical(pc::dos_function::kOpen, pc::CriticalError::DriveNotReady));
  Canvas expected = Canvas::OfScreen(rig.machine);
  expected.Fill(0, 16, 639, 463, colour::kBlack);
  expected.CellText("ERROR!    ", 30, 2, colour::kWhite, colour::kBlack);
  ExpectIndicator(expected, " 1 of 1");

  DrawPage(rig.state);
  // Each of the three slots reports its own error in the same cells, so the text appears once
  // although three tones sound. With nothing loaded the last slot is 0, as on an empty page.
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  EXPECT_EQ(rig.state.page.lastSlot, 0);
  EXPECT_EQ(rig.host.speaker.size(), 6u);  // three tones
}

TEST_F(DrawPageTest, AnImageWithAWrongHeaderIsDrawnAsItsThirtyTwoByThirtyTwoPicture) {
  struct Header {
    std::uint16_t width, height;
  };
  for (const Header h : {Header{0xFFFF, 0xFFFF}, Header{64, 64}, Header{0, 0}, Header{33, 1}, Header{1, 480}}) {
    SCOPED_TRACE(std::to_string(h.width) + "x" + std::to_string(h.height));
    // Record 56 lands in slot 59, at the bottom right; record 8 in slot 11, at the top right.
    std::vector<IconRecord> records = testing::NumberedRecords(56);
    // Drawn by its header, a 64x64 picture in slot 59 would reach column 647 and row 475, beyond
    // the screen's right edge and into the bottom bar. The expectation paints 32x32 pixels
    // whatever the header says.
    testing::SetTileHeader(records[55].image, h.width, h.height);
    testing::SetTileHeader(records[7].image, h.width, h.height);
    testing::WriteMenuFile(MenuFile(), records);
    ValidateMenuFile(rig.state);
    rig.Paint(Speckle);
    Canvas expected = Canvas::OfScreen(rig.machine);
    expected.Fill(0, 16, 639, 463, colour::kBlack);
    for (int r = 1; r <= 56; ++r) ExpectIcon(expected, 3 + r, records[static_cast<std::size_t>(r - 1)]);
    ExpectIndicator(expected, " 1 of 1");
    ExpectLabel(expected, 4, testing::NumberedLabel(1), colour::kBlack, colour::kWhite);

    DrawPage(rig.state);
    EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  }
}

TEST_F(DrawPageTest, WithWallpapersTheTileCoversTheDesktopAreaBeneathTheIcons) {
  Menu(3);
  // A count above zero makes the page use the tile in place of the black fill; the tile is set
  // directly, so no wallpaper file is needed.
  rig.state.wallpaperCount = 2;
  rig.state.wallpaperTile = testing::NumberedImage(11);
  // Over the speckled screen, whatever was on the desktop area is covered.
  Canvas expected = Canvas::OfScreen(rig.machine);
  for (int r = 0; r < 14; ++r) {
    // 20 columns and 14 rows of 32 pixels cover 640 x 448, exactly rows 16 to 463, so no tile is
    // cut and both bars stay untouched.
    for (int c = 0; c < 20; ++c) expected.Tile(32 * c, 16 + 32 * r, rig.state.wallpaperTile);
  }
  for (int n = 1; n <= 3; ++n) ExpectIcon(expected, 3 + n, NumberedRecord(n));
  ExpectIndicator(expected, " 1 of 1");
  ExpectLabel(expected, 4, testing::NumberedLabel(1), colour::kBlack, colour::kWhite);

  DrawPage(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  EXPECT_TRUE(rig.machine.Mouse().PointerVisible());
}

}  // namespace
}  // namespace kestran
