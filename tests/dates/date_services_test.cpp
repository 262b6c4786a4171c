// Date services: day numbers, weekdays, month names.
#include "accessories/date_services.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"

namespace kestran {
namespace {

// Holds for 0 to 99 only: 7 gives "07", while 100 would give a character past '9'. The braces
// build a string of exactly two characters.
std::string TwoDigits(int value) { return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}; }

// "mm-dd-yyyy", as the system date gives it.
std::string DateText(int year, int month, int day) {
  return TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(year / 100) + TwoDigits(year % 100);
}

// Day 1 is 1 January 1980, and earlier days are zero or negative. Weekdays run from 1 for Sunday
// to 7 for Saturday. 29 February 1999 counts on to 7000, the number of 1 March, and the 30th to
// 7001. Separators may be dashes, slashes, dots or missing, and text after a full date is ignored.
TEST(DayNumber, CountsDaysSince31December1979) {
  struct Case {
    const char* date;
    std::int16_t day;
    std::int16_t weekday;  // 0: not asked
  };
  const Case cases[] = {
      {"01-01-1980", 1, 3},       {"12-31-1979", 0, 2},       {"01-01-2000", 7306, 7},
      {"03-01-1900", -29159, 5},  {"12-31-2065", 31412, 5},   {"02-29-2000", 7365, 3},
      {"03-01-1999", 7000, 2},    {"02-29-1999", 7000, 2},    {"02-30-1999", 7001, 0},  // counts on into March
      {"01-01-1900", -29218, 2},  // 1900 is no leap year: a Monday
      {"02-28-1900", -29160, 4},  {"05-10-90", 3783, 5},      {"05-10-1990", 3783, 5},
      {"05/10/1990", 3783, 0},    {"05101990", 3783, 0},      {"051090", 3783, 0},
      {"05.10.1990", 3783, 0},    {"05-10-1990 and more", 3783, 0},
      {"01-01-00", -29218, 0},    // a two-digit year lies in 1900..1999
      {"12-31-1976", -1095, 0},   {"03-01-1976", -1400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const std::int16_t day = DayNumber(c.date);
    EXPECT_EQ(day, c.day);
    if (c.weekday != 0) {
      EXPECT_EQ(Weekday(day), c.weekday);
    }
  }
}

// A month must be 1 to 12 and a day 1 to 31, and the year needs two or four digits, so "199" is
// refused. Both years next to the range are tried.
TEST(DayNumber, RefusesWhatIsNoDateOf1900To2065) {
  for (const char* date : {"01-01-2066", "12-31-1899", "13-01-1990", "00-01-1990", "01-00-1990", "01-32-1990",
                           "", "0", "01-01", "01-01-1", "01-01-199", "02-29-1900", "01-01-19-"}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(DayNumber(date), kNoDayNumber);
  }
}

// Walks through each day from 1900 to 2065 with a counter that goes up by one, so a gap or a
// repeated number fails at the first wrong date. ASSERT is used because one slip would make the
// later days fail as well.
TEST(DayNumber, AgreesWithTheGregorianCalendarDayByDay) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int expected = -29218;  // 1 January 1900
  for (int year = 1900; year <= 2065; ++year) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int month = 1; month <= 12; ++month) {
      const int length = month == 2 && leap ? 29 : kLengths[month - 1];
      for (int day = 1; day <= length; ++day) {
        const std::int16_t number = DayNumber(DateText(year, month, day));
        ASSERT_EQ(number, expected) << DateText(year, month, day);
        // GregorianWeekday counts from 0 for Sunday, the date services from 1.
        ASSERT_EQ(Weekday(number), pc::GregorianWeekday(year, month, day) + 1) << DateText(year, month, day);
        ++expected;
      }
    }
  }
  // The counter has gone one past the last day. 31412 is the number of 31 December 2065, so this
  // also checks the loop itself.
  EXPECT_EQ(expected - 1, 31412);
}

// The weekday follows day + 2 modulo 7, with 0 read as 7: day 5 gives 7, and day -7 gives -5,
// which wraps to 2. At 32767 the sum no longer fits in 16 bits, so the arithmetic must be wider
// than the argument.
TEST(Weekday, CyclesThroughTheWeekForNegativeDaysToo) {
  struct Case {
    std::int16_t day;
    std::int16_t weekday;
  };
  const Case cases[] = {{1, 3}, {0, 2}, {-1, 1}, {-2, 7}, {-6, 3}, {-7, 2}, {5, 7}, {6, 1},
                        {-29219, 1}, {-29218, 2}, {32767, 2}, {-32767, 2}};
  for (const Case& c : cases) EXPECT_EQ(Weekday(c.day), c.weekday) << c.day;
}

// Numbers outside 1 to 12 give an empty name, up to both ends of the 16-bit range.
TEST(MonthName, NamesMonths1To12) {
  const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (std::int16_t month = 1; month <= 12; ++month) EXPECT_EQ(MonthName(month), names[month - 1]);
  for (int month : {0, 13, -1, -32768, 32767}) EXPECT_EQ(MonthName(static_cast<std::int16_t>(month)), "");
}

// Stricter than DayNumber: 02-29-1999 does not count on into March but gives 0, the answer for no
// weekday. Dates before 1980 give 0 too, and repeated separators are accepted.
TEST(WeekdayOfDate, AnswersForRealDatesFrom1980To2099) {
  struct Case {
    const char* date;
    std::int16_t weekday;
  };
  const Case cases[] = {
      {"01-01-1980", 3}, {"12-20-2024", 6}, {"02-29-2000", 3}, {"12-31-2099", 5}, {"01-01-80", 3},
      {"02-30-1990", 0}, {"12-31-1979", 0}, {"02-29-1999", 0}, {"04-31-2024", 0}, {"13-01-1990", 0},
      {"00-10-1990", 0}, {"01-00-1990", 0}, {"12-31-79", 0},   {"01-01", 0},      {"01-1", 0},
      {"", 0},           {"01/01/1980", 3}, {"01--01//1980", 3},
      {"01-01-2105", 7},  // "21" is no "19": the year is 2000 + 05, as DOS would be asked
  };
  for (const Case& c : cases) EXPECT_EQ(WeekdayOfDate(c.date), c.weekday) << c.date;
}

TEST(WeekdayOfDate, AgreesWithTheGregorianCalendarOnEveryDay) {
  for (int year = 1980; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // Runs to 31 in each month on purpose, so that days past the month's end, such as 31 April,
      // are checked to give 0.
      for (int day = 1; day <= 31; ++day) {
        static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // Division by 4 is enough here: 2000 is a leap year and 2100 lies outside the loop.
        const int length = month == 2 && year % 4 == 0 ? 29 : kLengths[month - 1];
        const std::int16_t expected =
            day <= length ? static_cast<std::int16_t>(pc::GregorianWeekday(year, month, day) + 1) : 0;
        ASSERT_EQ(WeekdayOfDate(DateText(year, month, day)), expected) << DateText(year, month, day);
      }
    }
  }
}

// This overload works through the machine in the state, which has a system date of its own. That
// date must be unchanged after an answered question and after a refused one.
TEST(WeekdayOfDate, LeavesTheDateAlone) {
  pc::MachineOptions options;
  options.date = {2024, 12, 20, 0};
  pc::Machine machine(options);
  ShellState state;
  state.machine = &machine;
  EXPECT_EQ(WeekdayOfDate(state, "01-01-1980"), 3);
  EXPECT_EQ(WeekdayOfDate(state, "02-30-1990"), 0);
  const pc::DosDate today = machine.DosServices().GetDate();
  EXPECT_EQ(today.year, 2024);
  EXPECT_EQ(today.month, 12);
  EXPECT_EQ(today.day, 20);
}

}  // namespace
}  // namespace kestran
