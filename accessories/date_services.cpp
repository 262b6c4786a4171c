#include "accessories/date_services.h"

#include <array>
#include <cstddef>

#include "state/forbidden.h"

namespace kestran {

namespace {

// Days of a common year before the first of each month.
constexpr std::array<std::int16_t, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::array<std::int16_t, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

constexpr int kEarliestYear = 1900;
constexpr int kLatestYear = 2065;
constexpr int kEarliestWeekdayYear = 1980;  // the range in which DOS accepts a date
constexpr int kLatestWeekdayYear = 2099;

// The Gregorian rule. In the years the services take it is "divisible by 4"
// except for 1900, which is no leap year: 29 February 1900 does not exist, and
// 1 January 1900 is day -29218, a Monday, as the calendar has it.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// For a year from 1980 on, the leap years from 1980 to the year before it;
// for an earlier year, minus the leap years from it to 1979.
int LeapYearsSince1980(int year) {
  int count = 0;
  for (int y = 1980; y < year; ++y) count += IsLeapYear(y) ? 1 : 0;
  for (int y = year; y < 1980; ++y) count -= IsLeapYear(y) ? 1 : 0;
  return count;
}

// Days since 31 December 1979; month 1..12, day counts on past the month's end.
int DaysSince1979(int year, int month, int day) {
  const auto monthIndex = static_cast<std::size_t>(month - 1);
  return (year - 1980) * 365 + LeapYearsSince1980(year) + kDaysBeforeMonth[monthIndex] + day +
         (IsLeapYear(year) && month > 2 ? 1 : 0);
}

// ((d + 1) mod 7) + 1 with the remainder 0..6 for negative d too: day 1 is a Tuesday (3).
std::int16_t WeekdayOfDay(int day) {
  const int remainder = ((day + 1) % 7 + 7) % 7;
  return static_cast<std::int16_t>(remainder + 1);
}

// One digit of a date: a "/" or "-" before it, and then a "." before it, are
// passed over. False when the string ends first.
bool ReadDigit(const std::string& date, std::size_t& at, int& value) {
  if (at >= date.size()) return false;
  char c = date[at++];
  if (c == '/' || c == '-') {
    if (at >= date.size()) return false;
    c = date[at++];
  }
  if (c == '.') {
    if (at >= date.size()) return false;
    c = date[at++];
  }
  value = static_cast<unsigned char>(c) - '0';
  return true;
}

bool ReadTwoDigits(const std::string& date, std::size_t& at, int& value) {
  int tens = 0;
  int units = 0;
  if (!ReadDigit(date, at, tens) || !ReadDigit(date, at, units)) return false;
  value = tens * 10 + units;
  return true;
}

// A pair of WeekdayOfDate: any run of "-" and "/" passed over, then two characters.
bool ReadPair(const std::string& date, std::size_t& at, int& value) {
  while (at < date.size() && (date[at] == '-' || date[at] == '/')) ++at;
  if (date.size() - at < 2) return false;
  value = (static_cast<unsigned char>(date[at]) - '0') * 10 + (static_cast<unsigned char>(date[at + 1]) - '0');
  at += 2;
  return true;
}

}  // namespace

std::int16_t DayNumber(const std::string& date) {
  std::size_t at = 0;
  int month = 0;
  int day = 0;
  int century = 0;
  if (!ReadTwoDigits(date, at, month) || month < 1 || month > 12) return kNoDayNumber;
  if (!ReadTwoDigits(date, at, day) || day < 1 || day > 31) return kNoDayNumber;
  if (!ReadTwoDigits(date, at, century)) return kNoDayNumber;
  int year = 1900 + century;
  if (at < date.size()) {
    // Four digits: the two read so far are the century. Anything after them is ignored.
    int rest = 0;
    if (!ReadTwoDigits(date, at, rest)) return kNoDayNumber;
    year = century * 100 + rest;
  }
  if (year < kEarliestYear || year > kLatestYear) return kNoDayNumber;
  if (year == 1900 && month == 2 && day == 29) return kNoDayNumber;  // 1900 is no leap year
  return static_cast<std::int16_t>(DaysSince1979(year, month, day));
}

std::int16_t Weekday(std::int16_t dayNumber) { return WeekdayOfDay(dayNumber); }

std::string MonthName(std::int16_t month) {
  if (month < 1 || month > 12) return {};
  return std::string(kMonthNames + 3 * (month - 1), 3);
}

// DOS would answer by setting the system date and reading back its weekday;
// the Gregorian calendar gives the same answers without touching any clock.
std::int16_t WeekdayOfDate(const std::string& date) {
  if (date.size() < 6) return 0;
  std::size_t at = 0;
  int month = 0;
  int day = 0;
  int third = 0;
  if (!ReadPair(date, at, month) || !ReadPair(date, at, day) || !ReadPair(date, at, third)) return 0;
  int year = 1900 + third;
  if (at < date.size()) {
    int fourth = 0;
    if (!ReadPair(date, at, fourth)) return 0;
    year = (third == 19 ? 1900 : 2000) + fourth;
  }
  if (year < kEarliestWeekdayYear || year > kLatestWeekdayYear || month < 1 || month > 12) return 0;
  const int daysInMonth = kDaysInMonth[static_cast<std::size_t>(month - 1)] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day < 1 || day > daysInMonth) return 0;
  return WeekdayOfDay(DaysSince1979(year, month, day));
}

}  // namespace kestran
