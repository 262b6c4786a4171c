// The calendar as the user meets it: opened with Alt+C, paged with keys and
// clicks, closed in every way, and the month kept between openings.
#include <gtest/gtest.h>

#include <string>

#include "accessories/accessory_rig.h"
#include "support/golden.h"

namespace kestran::testing {
namespace {

constexpr std::uint8_t kWindow = 0x70;

// The heading shows this month and year.
::testing::AssertionResult Shows(AccessoryDesktop& desktop, const std::string& month, int year) {
  auto result = desktop.Cells(11, 32, month, kWindow);
  if (!result) return result;
  return desktop.Cells(11, 46, std::to_string(year), kWindow);
}

::testing::AssertionResult IsOpen(AccessoryDesktop& desktop) {
  if (desktop.State().hotSpotCount != 3) {
    return ::testing::AssertionFailure() << "hotSpotCount is " << desktop.State().hotSpotCount;
  }
  return desktop.Cells(10, 30, "\xC9[\xFE]", kWindow);
}

// The calendar's area shows what the desktop shows without it.
::testing::AssertionResult WindowErased(AccessoryDesktop& desktop) {
  AccessoryDesktop plain;
  plain.Play("");
  for (int y = 142; y < 20 * 16; ++y) {
    for (int x = 29 * 8; x < 53 * 8; ++x) {
      if (PixelAt(desktop.Machine(), x, y) != PixelAt(plain.Machine(), x, y)) {
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") differs from the plain desktop";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Calendar, OpensOnTodaysMonthWithTheWindowItsShadowAndTheClickAreas) {
  AccessoryDesktop desktop;  // Friday 20 December 2024
  const auto result = desktop.Play("key Alt+C\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_TRUE(desktop.Cells(10, 30, "\xC9[\xFE]" + std::string(17, '\xCD') + "\xBB", kWindow));
  EXPECT_TRUE(desktop.Cells(11, 30, "\xBA Dec" + std::string(11, ' ') + "2024 \xBA", kWindow));
  EXPECT_TRUE(desktop.Cells(12, 31, " S  M  T  W  T  F  S", 0x72));
  EXPECT_TRUE(desktop.Cells(13, 30, "\xBA 1  2  3  4  5  6  7\xBA", kWindow));
  EXPECT_TRUE(desktop.Cells(15, 46, "20", 0x74));  // today, in red
  EXPECT_TRUE(desktop.Cells(15, 43, "19", kWindow));
  EXPECT_TRUE(desktop.Cells(18, 30, "\xBA" + std::string(20, ' ') + "\xBA", kWindow));
  EXPECT_TRUE(desktop.Cells(19, 30, "\xC8" + std::string(20, '\xCD') + "\xBC", kWindow));
  EXPECT_TRUE(desktop.Cells(20, 32, std::string(22, '\xDB'), 0x00));
  for (int row = 11; row <= 19; ++row) EXPECT_TRUE(desktop.Cells(row, 52, "\xDB\xDB", 0x00)) << row;

  const ShellState& state = desktop.State();
  ASSERT_EQ(state.hotSpotCount, 3);
  // The close box (row 10, columns 31..33), the month name (row 11, 31..35), the year (row 11, 45..50).
  const HotSpot expected[] = {{144, 240, 159, 263, 1}, {160, 240, 175, 279, 2}, {160, 352, 175, 399, 3}};
  for (int k = 0; k < 3; ++k) {
    const HotSpot& spot = state.hotSpotTable[static_cast<std::size_t>(k)];
    EXPECT_EQ(spot.top, expected[k].top) << k;
    EXPECT_EQ(spot.left, expected[k].left) << k;
    EXPECT_EQ(spot.bottom, expected[k].bottom) << k;
    EXPECT_EQ(spot.right, expected[k].right) << k;
    EXPECT_EQ(spot.id, expected[k].id) << k;
  }
  EXPECT_EQ(state.calendar.calendarTodayDay, 20);
  EXPECT_EQ(state.calendar.calendarTodayMonth, 12);
  EXPECT_EQ(state.calendar.calendarTodayYear, 2024);
}

TEST(Golden, CalendarOfTheCurrentMonth) {
  AccessoryDesktop desktop;
  desktop.Play("key Alt+C\n");
  EXPECT_EQ(CompareWithGolden(desktop.Machine(), "calendar-current-month"), "");
}

TEST(Golden, CalendarOfAMonthReachedByClicks) {
  // Twice back a month on the month name, once on to the next year on the
  // year: October 2025, with the 20th still red.
  AccessoryDesktop desktop;
  desktop.Play("key Alt+C\nclick left 250 165\nclick left 250 165\nclick right 370 165\n");
  EXPECT_TRUE(Shows(desktop, "Oct", 2025));
  EXPECT_EQ(CompareWithGolden(desktop.Machine(), "calendar-after-clicks"), "");
}

struct NavigationCase {
  std::string clock;
  std::string steps;
  std::string month;
  int year;
};

TEST(Calendar, KeysAndClicksPageThroughTheRangeAndStopAtItsEdges) {
  const std::string pgUp10 = "key PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\n"
                             "key PgUp\n";
  const std::string pgDn10 = "key PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\n"
                             "key PgDn\n";
  const NavigationCase cases[] = {
      {"2024-12-20 10:00:00", "key Left\n", "Nov", 2024},
      {"2024-12-20 10:00:00", "key Right\n", "Jan", 2025},
      {"2024-12-20 10:00:00", "key Up\n", "Dec", 2023},
      {"2024-12-20 10:00:00", "key Down\n", "Dec", 2025},
      {"2024-12-20 10:00:00", "key PgUp\n", "Dec", 2014},
      {"2024-12-20 10:00:00", "key PgDn\n", "Dec", 2034},
      {"2024-12-20 10:00:00", "key Left\nkey Up\nkey Home\n", "Dec", 2024},
      {"2024-12-20 10:00:00", "click left 250 165\n", "Nov", 2024},   // month name, left: previous month
      {"2024-12-20 10:00:00", "click right 250 165\n", "Jan", 2025},  // month name, right: next month
      {"2024-12-20 10:00:00", "click left 370 165\n", "Dec", 2023},   // year, left: previous year
      {"2024-12-20 10:00:00", "click right 370 165\n", "Dec", 2025},  // year, right: next year
      // The edges of 1900..2064.
      {"1985-01-10 10:00:00", pgUp10, "Jan", 1900},
      {"1985-01-10 10:00:00", pgUp10 + "key Up\n", "Jan", 1900},
      {"1985-01-10 10:00:00", pgUp10 + "click left 370 165\n", "Jan", 1900},
      {"1985-01-10 10:00:00", pgUp10 + "key Left\n", "Dec", 1900},
      {"1985-03-10 10:00:00", "key PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\n",
       "Mar", 1905},
      {"1985-03-10 10:00:00", "key PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\n"
                              "key PgUp\n",
       "Mar", 1900},  // 1905 back ten years is 1900
      {"2060-12-01 10:00:00", "key PgDn\n", "Dec", 2064},
      {"2060-12-01 10:00:00", "key PgDn\nkey Down\n", "Dec", 2064},
      {"2060-12-01 10:00:00", "key PgDn\nclick right 370 165\n", "Dec", 2064},
      {"2060-12-01 10:00:00", "key PgDn\nkey Right\n", "Jan", 2064},
      {"2060-12-01 10:00:00", "key PgDn\nkey Right\nkey Left\n", "Dec", 2063},
      {"2060-12-01 10:00:00", pgDn10 + "key PgUp\n", "Dec", 2054},
      // Keys the calendar does not know change nothing.
      {"2024-12-20 10:00:00", "key End\nkey F1\ntype x7 \nkey Backspace\n", "Dec", 2024},
  };
  for (const NavigationCase& c : cases) {
    AccessoryDesktop desktop;
    desktop.clock = c.clock;
    const auto result = desktop.Play("key Alt+C\n" + c.steps);
    EXPECT_TRUE(result.tapeRanOut) << c.clock << ": " << c.steps;
    EXPECT_TRUE(IsOpen(desktop)) << c.clock << ": " << c.steps;
    EXPECT_TRUE(Shows(desktop, c.month, c.year)) << c.clock << ": " << c.steps;
  }
}

TEST(Calendar, EveryWayOutClosesItAndRestoresTheDesktop) {
  // Enter, Esc, the close box with either button, and a click anywhere else:
  // the rest of the window, the shadow, the desktop.
  for (const std::string close : {"key Enter\n", "key Esc\n", "click left 250 152\n", "click right 258 150\n",
                                  "click left 300 250\n", "click right 245 184\n", "click left 420 200\n",
                                  "click left 600 400\n"}) {
    AccessoryDesktop desktop;
    const auto result = desktop.Play("key Alt+C\nkey Right\n" + close);
    EXPECT_TRUE(result.tapeRanOut) << close;
    const ShellState& state = desktop.State();
    EXPECT_TRUE(DesktopHotSpots(state)) << close;
    EXPECT_EQ(state.keyCode, 0) << close;
    EXPECT_EQ(state.calendar.calendarMonth, 1) << close;  // the shown month is kept
    EXPECT_EQ(state.page.currentPage, 1) << close;
    EXPECT_EQ(desktop.Machine().VideoModeNumber(), 0x12) << close;
    EXPECT_TRUE(WindowErased(desktop)) << close;
  }
}

TEST(Calendar, TabLeavesItWithTheDesktopHotSpotsBack) {
  AccessoryDesktop desktop;
  const auto result = desktop.Play("key Alt+C\nkey Left\nkey Tab\nkey Space\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_TRUE(DesktopHotSpots(desktop.State()));
  EXPECT_EQ(desktop.State().calendar.calendarMonth, 11);
  EXPECT_TRUE(WindowErased(desktop));
}

TEST(Calendar, AHeldClickOnAnAreaIsOutlinedInWhiteUntilItIsLetGo) {
  // The outline takes the area's left and right edges, 2 pixels above its
  // top and 2 below its bottom: the month name's is x 240..279, y 158..177.
  AccessoryDesktop held;
  const auto result = held.Play("key Alt+C\npress left 250 165\n");
  EXPECT_TRUE(result.tapeRanOut);
  const pc::Machine& machine = held.Machine();
  for (int x = 240; x <= 279; ++x) {
    EXPECT_EQ(PixelAt(machine, x, 158), 15) << x;
    EXPECT_EQ(PixelAt(machine, x, 177), 15) << x;
  }
  for (int y = 158; y <= 177; ++y) {
    EXPECT_EQ(PixelAt(machine, 240, y), 15) << y;
    EXPECT_EQ(PixelAt(machine, 279, y), 15) << y;
  }
  EXPECT_EQ(PixelAt(machine, 241, 159), 7);  // inside the outline the window stays
  EXPECT_TRUE(Shows(held, "Dec", 2024));     // the move waits for the release

  AccessoryDesktop released;
  released.Play("key Alt+C\npress left 250 165\nwait 1s\nrelease left\n");
  EXPECT_TRUE(Shows(released, "Nov", 2024));
  for (int x = 240; x <= 279; ++x) EXPECT_EQ(PixelAt(released.Machine(), x, 177), 7) << x;

  // The year's outline, x 352..399, y 158..177.
  AccessoryDesktop year;
  year.Play("key Alt+C\npress right 370 165\n");
  EXPECT_EQ(PixelAt(year.Machine(), 352, 170), 15);
  EXPECT_EQ(PixelAt(year.Machine(), 399, 158), 15);
  EXPECT_EQ(PixelAt(year.Machine(), 400, 170), 7);
}

TEST(Calendar, TheShownMonthIsKeptBetweenOpeningsAndHomeGoesBackToToday) {
  AccessoryDesktop desktop;
  desktop.Play("key Alt+C\nkey Right\nkey Esc\nkey Alt+C\n");
  EXPECT_TRUE(IsOpen(desktop));
  EXPECT_TRUE(Shows(desktop, "Jan", 2025));
  EXPECT_TRUE(desktop.Cells(16, 34, "20", 0x74));  // today's day is red in January too

  AccessoryDesktop home;
  home.Play("key Alt+C\nkey Right\nkey Esc\nkey Alt+C\nkey Home\n");
  EXPECT_TRUE(Shows(home, "Dec", 2024));
}

TEST(Calendar, TodayIsTheDateOfTheFirstOpening) {
  // Opened on 31 December 2024, opened again after midnight: Home still goes
  // to December 2024, and the 31st stays the marked day.
  AccessoryDesktop desktop;
  desktop.clock = "2024-12-31 23:59:50";
  desktop.Play("key Alt+C\nkey Esc\nwait 20s\nkey Alt+C\nkey PgDn\nkey Home\n");
  EXPECT_TRUE(Shows(desktop, "Dec", 2024));
  EXPECT_EQ(desktop.State().calendar.calendarTodayDay, 31);
  EXPECT_TRUE(desktop.Cells(17, 37, "31", 0x74));
}

TEST(Calendar, ADateBeyond2064ShowsThatMonthOf2064) {
  // DOS dates run to 2099, the calendar to December 2064.
  AccessoryDesktop desktop;
  desktop.clock = "2070-05-10 10:00:00";
  const auto result = desktop.Play("key Alt+C\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_TRUE(Shows(desktop, "May", 2064));
  EXPECT_TRUE(desktop.Cells(14, 43, " 8  9", kWindow));  // 1 May 2064 is a Thursday
  EXPECT_TRUE(desktop.Cells(14, 49, "10", 0x74));

  AccessoryDesktop home;
  home.clock = "2099-12-31 10:00:00";
  home.Play("key Alt+C\nkey PgUp\nkey Home\n");
  EXPECT_TRUE(Shows(home, "Dec", 2064));
}

TEST(Calendar, TheClockRunsWhileItIsOpen) {
  AccessoryDesktop opened;
  opened.Play("key Alt+C\n");
  AccessoryDesktop waited;
  waited.Play("key Alt+C\nwait 3s\n");
  EXPECT_GE(waited.State().nextClockTick, opened.State().nextClockTick + 54 - 18);
  EXPECT_TRUE(IsOpen(waited));
}

}  // namespace
}  // namespace kestran::testing
