#pragma once
// Date services: date strings to numbers and back, for the calendar and the
// status bar's date line (ParseInt, which both use, is platform/number_text.h).
// Date strings are "mm-dd-yyyy" as the system date gives them. None of these
// keeps state between calls.
#include <cstdint>
#include <string>

#include "state/shell_state.h"

namespace kestran {

// The error value of DayNumber, which no date has.
inline constexpr std::int16_t kNoDayNumber = -32768;

// Days since 31 December 1979 (1 January 1980 is 1) of a date of 1900 to
// 2065 ("mm-dd-yyyy", "mm-dd-yy", with "/", "-" or no separators); -32768 if
// it is none.
std::int16_t DayNumber(const std::string& date);
// The day of the week of a day number: 1 Sunday .. 7 Saturday.
std::int16_t Weekday(std::int16_t dayNumber);
// "Jan" for 1 .. "Dec" for 12; empty for any other number.
std::string MonthName(std::int16_t month);
// The day of the week (1 Sunday .. 7 Saturday) of a real date from 1 January
// 1980 to 31 December 2099, 0 for anything else or a string shorter than 6.
std::int16_t WeekdayOfDate(const std::string& date);

// The same in the shell's usual form.
inline std::int16_t DayNumber(const ShellState&, const std::string& date) { return DayNumber(date); }
inline std::int16_t Weekday(const ShellState&, std::int16_t dayNumber) { return Weekday(dayNumber); }
inline std::string MonthName(const ShellState&, std::int16_t month) { return MonthName(month); }
inline std::int16_t WeekdayOfDate(const ShellState&, const std::string& date) { return WeekdayOfDate(date); }

}  // namespace kestran
