// The screen saver from inside the accessories: Tab in the calendar, the
// pop-up menu's Screen Saver item, the idle limit inside either; and EXIT
// from the menu behind the DOS-access password.
#include <gtest/gtest.h>

#include <string>

#include "accessories/accessory_rig.h"

namespace kestran::testing {
namespace {

// Without a wallpaper file the screen saver shows a black screen.
::testing::AssertionResult ScreenIsBlack(AccessoryDesktop& desktop) {
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (PixelAt(desktop.Machine(), x, y) != 0) {
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << PixelAt(desktop.Machine(), x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

struct SaverCase {
  const char* name;
  std::string start;  // the steps that start the saver from an accessory
};

const SaverCase kSaverCases[] = {
    {"Tab in the calendar", "key Alt+C\nkey Right\nkey Tab\n"},
    {"the menu's Screen Saver item", "key F1\nclick left 60 72\n"},
    {"the menu's Screen Saver item by keys", "key F1\nkey Down\nkey Down\nkey Enter\n"},
    {"the idle limit in the calendar", "key Alt+C\nkey Right\nwait 300s\n"},
    {"the idle limit in the pop-up menu", "key F1\nwait 300s\n"},
    {"the idle limit in the calendar opened from the menu", "key F1\nkey Enter\nwait 300s\n"},
};

TEST(AccessorySaver, StartsFromInsideTheAccessories) {
  for (const SaverCase& c : kSaverCases) {
    AccessoryDesktop desktop;
    desktop.Play(c.start + "wait 1s\n");
    EXPECT_TRUE(ScreenIsBlack(desktop)) << c.name;
  }
}

TEST(AccessorySaver, EndsOnTheDesktopWithItsHotSpotsAndTheCalendarsMonthKept) {
  for (const SaverCase& c : kSaverCases) {
    AccessoryDesktop desktop;
    const auto result = desktop.Play(c.start + "wait 1s\nkey Space\n");
    EXPECT_TRUE(result.tapeRanOut) << c.name;
    EXPECT_TRUE(DesktopHotSpots(desktop.State())) << c.name;
    EXPECT_FALSE(ScreenIsBlack(desktop)) << c.name;
    // The accessory was abandoned: a key on the desktop acts on the desktop again.
    AccessoryDesktop after;
    after.Play(c.start + "wait 1s\nkey Space\nkey Right\n");
    EXPECT_EQ(after.State().page.selectedSlot, 5) << c.name;
    if (desktop.State().calendar.calendarMonth != 0) {
      EXPECT_EQ(desktop.State().calendar.calendarMonth, c.start.find("Right") != std::string::npos ? 1 : 12) << c.name;
    }
  }
}

TEST(AccessorySaver, ExitFromTheMenuAsksForTheAccessPassword) {
  const std::string exitItem = "key F1\nclick left 60 184\n";
  AccessoryDesktop right;
  const auto ended = right.Run("MAIN /SECRET", "key Enter\n" + exitItem + "type secret\nkey Enter\n");
  EXPECT_FALSE(ended.tapeRanOut);
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_EQ(right.Machine().VideoModeNumber(), 0x03);

  // A wrong password starts the screen saver, which ends only after the right one.
  AccessoryDesktop wrong;
  wrong.Run("MAIN /SECRET", "key Enter\n" + exitItem + "type guess\nkey Enter\nwait 1s\n");
  EXPECT_EQ(wrong.Machine().VideoModeNumber(), 0x12);
  EXPECT_TRUE(ScreenIsBlack(wrong));
}

}  // namespace
}  // namespace kestran::testing
