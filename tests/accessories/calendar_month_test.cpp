// DrawCalendarMonth against the Gregorian calendar of the C++ library, for
// every month the calendar can show.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "accessories/calendar.h"
#include "platform/fast_print.h"
#include "platform/screen_rig.h"
#include "support/text_cells.h"

namespace kestran::testing {
namespace {

constexpr std::uint8_t kPlain = 0x70;
constexpr std::uint8_t kRed = 0x74;

// The six grid rows as the calendar must show them, worked out with
// std::chrono: the first day under its weekday's letter, seven 3-column
// cells to a row, the number right-aligned in the cell's first two columns.
struct ExpectedGrid {
  std::string rows[6];
  std::vector<std::uint8_t> attributes[6];
};

ExpectedGrid GregorianGrid(int year, unsigned month, unsigned markedDay) {
  using namespace std::chrono;
  const year_month_day first{std::chrono::year{year}, std::chrono::month{month}, day{1}};
  const unsigned length = static_cast<unsigned>(year_month_day_last{first.year(), month_day_last{first.month()}}.day());
  const unsigned sundayBased = weekday{sys_days{first}}.c_encoding();  // 0 Sunday .. 6 Saturday
  ExpectedGrid grid;
  for (auto& row : grid.rows) row = std::string(20, ' ');
  for (auto& attributes : grid.attributes) attributes.assign(20, kPlain);
  for (unsigned d = 1; d <= length; ++d) {
    const unsigned place = sundayBased + d - 1;
    const unsigned row = place / 7;
    const unsigned column = 3 * (place % 7);
    const std::string number = (d < 10 ? " " : "") + std::to_string(d);
    grid.rows[row].replace(column, 2, number);
    const std::uint8_t attribute = d == markedDay ? kRed : kPlain;
    grid.attributes[row][column] = attribute;
    grid.attributes[row][column + 1] = attribute;
  }
  return grid;
}

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST(CalendarMonth, AgreesWithTheGregorianCalendarFrom1900To2064) {
  ScreenRig rig;
  rig.Graphics();
  // Today is the 31st, so every month of 31 days shows its last day in red
  // and no day of a shorter month is red.
  rig.state.calendar.calendarTodayDay = 31;
  for (int year = kFirstCalendarYear; year <= kLastCalendarYear; ++year) {
    for (unsigned month = 1; month <= 12; ++month) {
      rig.state.calendar.calendarMonth = static_cast<std::int16_t>(month);
      rig.state.calendar.calendarYear = static_cast<std::int16_t>(year);
      DrawCalendarMonth(rig.state);
      const ExpectedGrid grid = GregorianGrid(year, month, 31);
      ASSERT_TRUE(CellsHold(rig.machine, 11, 32, kMonthNames[month - 1], kPlain)) << month << "/" << year;
      ASSERT_TRUE(CellsHold(rig.machine, 11, 46, std::to_string(year), kPlain)) << month << "/" << year;
      for (int row = 0; row < 6; ++row) {
        ASSERT_TRUE(CellsHold(rig.machine, 13 + row, 31, grid.rows[row], grid.attributes[row]))
            << month << "/" << year;
      }
    }
  }
}

TEST(CalendarMonth, TodaysDayIsRedInEveryMonthThatHasIt) {
  ScreenRig rig;
  rig.Graphics();
  rig.state.calendar.calendarTodayDay = 29;
  struct Case {
    int year;
    unsigned month;
    bool red;
  };
  for (const Case c : {Case{2000, 2, true}, Case{1900, 2, false}, Case{2023, 2, false}, Case{2064, 12, true}}) {
    rig.state.calendar.calendarMonth = static_cast<std::int16_t>(c.month);
    rig.state.calendar.calendarYear = static_cast<std::int16_t>(c.year);
    DrawCalendarMonth(rig.state);
    int redCells = 0;
    for (int row = 13; row <= 18; ++row) {
      for (int column = 31; column <= 50; ++column) {
        redCells += CellHolds(rig.machine, row, column, '2', kRed) ? 1 : 0;
      }
    }
    EXPECT_EQ(redCells, c.red ? 1 : 0) << c.month << "/" << c.year;
  }
}

TEST(CalendarMonth, DrawsOnlyTheHeadingAndTheGrid) {
  ScreenRig rig;
  rig.Graphics();
  rig.PaintPattern();
  rig.state.calendar.calendarMonth = 8;  // August 2015: 31 days from a Saturday, six rows
  rig.state.calendar.calendarYear = 2015;
  DrawCalendarMonth(rig.state);
  EXPECT_TRUE(CellsHold(rig.machine, 18, 31, "30 31", kPlain));
  EXPECT_TRUE(rig.ScreenIs([&](int x, int y) {
    const int row = y / 16 + 1;
    const int column = x / 8 + 1;
    const bool heading = row == 11 && ((column >= 32 && column <= 34) || (column >= 46 && column <= 49));
    const bool grid = row >= 13 && row <= 18 && column >= 31 && column <= 50;
    return heading || grid ? rig.Pixel(x, y) : Pattern(x, y);
  }));
}

}  // namespace
}  // namespace kestran::testing
