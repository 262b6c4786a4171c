// The pop-up command menu: its box, the highlight's moves, clicks, closing,
// and the commands it hands to the main loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "accessories/accessory_rig.h"

namespace kestran::testing {
namespace {

constexpr std::uint8_t kBox = 0x70;
constexpr std::uint8_t kHighlight = 0x07;
const std::string kLine(15, '\xC4');
const std::string kItems[] = {" Calendar      ", " Calculator    ", " Screen Saver  ", kLine, " New Wallpaper ",
                              " Show Paper    ", " Fixed Paper   ", " Random Paper  ", kLine, " EXIT          "};

// The item drawn in the highlight's attribute, 0 when none or more than one is.
int HighlightedItem(AccessoryDesktop& desktop) {
  int found = 0;
  for (int item = 1; item <= 10; ++item) {
    if (desktop.Cells(item + 2, 2, kItems[item - 1], kHighlight)) {
      if (found != 0) return 0;
      found = item;
    }
  }
  return found;
}

TEST(PopupMenu, F1DrawsTheFramedBoxWithItsShadowAndTakesTheHotSpots) {
  AccessoryDesktop desktop;
  const auto result = desktop.Play("key F1\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_TRUE(desktop.Cells(2, 1, "\xDA" + kLine + "\xBF", kBox));
  for (int item = 1; item <= 10; ++item) {
    EXPECT_TRUE(desktop.Cells(item + 2, 1, "\xB3", kBox)) << item;
    EXPECT_TRUE(desktop.Cells(item + 2, 2, kItems[item - 1], item == 1 ? kHighlight : kBox)) << item;
    EXPECT_TRUE(desktop.Cells(item + 2, 17, "\xB3", kBox)) << item;
  }
  EXPECT_TRUE(desktop.Cells(13, 1, "\xC0" + kLine + "\xD9", kBox));
  // The shadow, one row below and two columns right, black on black.
  EXPECT_TRUE(desktop.Cells(14, 3, std::string(17, '\xDB'), 0x00));
  for (int row = 3; row <= 13; ++row) EXPECT_TRUE(desktop.Cells(row, 18, "\xDB\xDB", 0x00)) << row;

  const ShellState& state = desktop.State();
  ASSERT_EQ(state.hotSpotCount, 10);
  for (int k = 1; k <= 10; ++k) {
    const HotSpot& spot = state.hotSpotTable[static_cast<std::size_t>(k - 1)];
    // Exactly the item's 15 text cells: row k + 2, columns 2 to 16.
    EXPECT_EQ(spot.top, (k + 1) * 16) << k;
    EXPECT_EQ(spot.bottom, (k + 2) * 16 - 1) << k;
    EXPECT_EQ(spot.left, 8) << k;
    EXPECT_EQ(spot.right, 16 * 8 - 1) << k;
    EXPECT_EQ(spot.id, k);
  }
}

TEST(PopupMenu, ALeftClickOnTheMenuButtonOpensIt) {
  AccessoryDesktop desktop;
  desktop.Play("click left 5 5\n");
  EXPECT_EQ(HighlightedItem(desktop), 1);
  EXPECT_EQ(desktop.State().hotSpotCount, 10);
}

struct MoveCase {
  std::string keys;
  int item;
};

TEST(PopupMenu, UpAndDownStepOverTheSeparatorsAndStopAtTheEnds) {
  const std::string down = "key Down\n";
  const std::string up = "key Up\n";
  const MoveCase cases[] = {
      {"", 1},
      {up, 1},
      {down, 2},
      {down + down, 3},
      {down + down + down, 5},
      {down + down + down + up, 3},
      {down + down + down + down + down + down, 8},
      {down + down + down + down + down + down + down, 10},
      {down + down + down + down + down + down + down + down, 10},
      {down + down + down + down + down + down + down + up, 8},
      // Left, Right, Home, End, Tab, PgDn, letters, digits and Space do nothing.
      {down + "key Left\nkey Right\nkey Home\nkey End\nkey Tab\nkey PgDn\ntype c5 x\n", 2},
  };
  for (const MoveCase& c : cases) {
    AccessoryDesktop desktop;
    const auto result = desktop.Play("key F1\n" + c.keys);
    EXPECT_TRUE(result.tapeRanOut) << c.keys;
    EXPECT_EQ(HighlightedItem(desktop), c.item) << c.keys;
    EXPECT_EQ(desktop.State().hotSpotCount, 10) << c.keys;
  }
}

TEST(PopupMenu, AClickOnASeparatorMovesTheHighlightBelowItAndRunsNothing) {
  for (const auto& [y, item] : {std::pair{88, 5}, std::pair{168, 10}}) {
    AccessoryDesktop desktop;
    const auto result = desktop.Play("key F1\nclick left 60 " + std::to_string(y) + "\n");
    EXPECT_TRUE(result.tapeRanOut) << y;
    EXPECT_EQ(HighlightedItem(desktop), item) << y;
    EXPECT_EQ(desktop.State().hotSpotCount, 10) << y;
  }
}

// The menu's area shows what the desktop shows without it.
::testing::AssertionResult MenuErased(AccessoryDesktop& desktop) {
  AccessoryDesktop plain;
  plain.Play("");
  for (int y = 16; y < 14 * 16; ++y) {
    for (int x = 0; x < 19 * 8; ++x) {
      if (PixelAt(desktop.Machine(), x, y) != PixelAt(plain.Machine(), x, y)) {
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") differs from the plain desktop";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PopupMenu, EscOrAClickOutsideTheItemsClosesItWithoutACommand) {
  // Outside the item cells: the frame, the shadow, the desktop; either button.
  for (const std::string close : {"key Esc\n", "click left 3 40\n", "click right 140 100\n", "click left 60 220\n",
                                  "click right 400 300\n", "click left 60 20\n"}) {
    AccessoryDesktop desktop;
    const auto result = desktop.Play("key F1\nkey Down\n" + close);
    EXPECT_TRUE(result.tapeRanOut) << close;
    const ShellState& state = desktop.State();
    EXPECT_TRUE(DesktopHotSpots(state)) << close;
    EXPECT_EQ(state.calendar.calendarMonth, 0) << close;  // the highlighted Calculator did not run, nor the Calendar
    EXPECT_EQ(state.page.selectedSlot, 4) << close;
    EXPECT_EQ(desktop.Machine().VideoModeNumber(), 0x12) << close;
    EXPECT_TRUE(MenuErased(desktop)) << close;
  }
}

TEST(PopupMenu, ThePressThatOpenedItIsNotAChoice) {
  // Held on the menu button for a second, then dragged onto Calendar and let go there.
  AccessoryDesktop desktop;
  const auto result = desktop.Play("press left 5 5\nwait 1s\nmove 60 40\nwait 1s\nrelease left\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(desktop.State().hotSpotCount, 10);
  EXPECT_EQ(HighlightedItem(desktop), 1);
  EXPECT_EQ(desktop.State().calendar.calendarMonth, 0);
}

TEST(PopupMenu, ExitEndsTheProgramInTextMode) {
  for (const std::string choose : {"key Up\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                                   "key Enter\n",
                                   "click left 60 184\n", "click right 20 190\n"}) {
    AccessoryDesktop desktop;
    const auto result = desktop.Play("key F1\n" + choose);
    EXPECT_FALSE(result.tapeRanOut) << choose;
    EXPECT_EQ(result.exitCode, 0) << choose;
    EXPECT_EQ(desktop.Machine().VideoModeNumber(), 0x03) << choose;
  }
}

TEST(PopupMenu, CalendarOpensOverTheMenuWhichStaysMarked) {
  AccessoryDesktop desktop;
  desktop.Play("key F1\nkey Enter\n");
  EXPECT_TRUE(desktop.Cells(10, 30, "\xC9[\xFE]", 0x70));
  EXPECT_TRUE(desktop.Cells(3, 2, kItems[0], kHighlight));  // the menu's box stays while the calendar runs
  EXPECT_EQ(desktop.State().hotSpotCount, 3);

  AccessoryDesktop closed;
  closed.Play("key F1\nclick left 60 40\nkey Esc\n");
  EXPECT_TRUE(DesktopHotSpots(closed.State()));
  EXPECT_EQ(closed.State().calendar.calendarMonth, 12);
  EXPECT_TRUE(MenuErased(closed));
}

TEST(PopupMenu, NewWallpaperTakesTheNextWallpaperAndWrapsToTheFirst) {
  const std::string newWallpaper = "key F1\nclick left 60 104\n";
  // Without a wallpaper file it becomes 1 and loads nothing.
  AccessoryDesktop none;
  none.Play(newWallpaper);
  EXPECT_EQ(none.State().wallpaperNumber, 1);
  EXPECT_TRUE(DesktopHotSpots(none.State()));
  EXPECT_EQ(none.State().keyCode, 0);

  // With two wallpapers it counts on from the one in use: n + 1, and 1 after 2.
  auto numbers = [&](int times) {
    AccessoryDesktop desktop;
    WriteMenuFile(desktop.directory.File("PAPER.ICN"), NumberedRecords(2));
    std::string steps;
    for (int i = 0; i < times; ++i) steps += newWallpaper;
    desktop.Play(steps);
    EXPECT_EQ(desktop.State().wallpaperCount, 2);
    return desktop.State().wallpaperNumber;
  };
  const int start = numbers(0);
  const int once = numbers(1);
  EXPECT_EQ(once, start + 1 > 2 ? 1 : start + 1);
  EXPECT_EQ(numbers(2), once + 1 > 2 ? 1 : once + 1);
  EXPECT_EQ(numbers(3), once);
}

TEST(PopupMenu, FixedPaperStoresTheWallpaperInUseAndRandomPaperClearsIt) {
  AccessoryDesktop desktop;
  const auto paper = desktop.directory.File("PAPER.ICN");
  WriteMenuFile(paper, NumberedRecords(3));
  desktop.Play("key F1\nclick left 60 136\n");  // Fixed Paper
  const std::vector<std::uint8_t> fixed = ReadBytes(paper);
  ASSERT_EQ(fixed.size(), 3u * IconRecord::kSize);
  const std::string stored(fixed.begin() + 551, fixed.begin() + 555);
  EXPECT_EQ(stored, std::to_string(desktop.State().wallpaperNumber) + "   ");
  EXPECT_TRUE(DesktopHotSpots(desktop.State()));

  AccessoryDesktop again;
  std::filesystem::copy_file(paper, again.directory.File("PAPER.ICN"));
  again.Play("key F1\nclick left 60 152\n");  // Random Paper
  const std::vector<std::uint8_t> cleared = ReadBytes(again.directory.File("PAPER.ICN"));
  EXPECT_EQ(std::string(cleared.begin() + 551, cleared.begin() + 555), "    ");
  EXPECT_TRUE(DesktopHotSpots(again.State()));
}

TEST(PopupMenu, TheClockRunsWhileItIsOpen) {
  AccessoryDesktop opened;
  opened.Play("key F1\n");
  AccessoryDesktop waited;
  waited.Play("key F1\nwait 3s\n");
  // Three seconds are 54 ticks; the clock is redrawn at least once every 18 of them.
  EXPECT_GE(waited.State().nextClockTick, opened.State().nextClockTick + 54 - 18);
  EXPECT_EQ(waited.State().hotSpotCount, 10);
}

}  // namespace
}  // namespace kestran::testing
