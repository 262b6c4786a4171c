/*
 * Turns text from the page's address into values a run can start with: a date and time into a DOS
 * date and timer ticks, and a menu link into the part before its first slash. ParseStartClock
 * checks the form, then the ranges, and hands the numbers to ClockAt, which checks nothing itself
 * and also serves PageLink::LocalClock.
 */
#include "hosts/web/page_settings.h"

#include <charconv>

#include "pc/addresses.h"

namespace kestran::web {

namespace {
// Digits are checked first because from_chars alone would accept a minus sign, as in "-5". A
// number too large for an int also gives false.
bool Number(std::string_view text, int& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The month must be 1 to 12, as it indexes the table; ParseStartClock tests that before it calls
// here.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}
}  // namespace

StartClock ClockAt(int year, int month, int day, int hours, int minutes, int seconds) {
  StartClock clock;
  clock.date.year = static_cast<std::uint16_t>(year);
  clock.date.month = static_cast<std::uint8_t>(month);
  clock.date.day = static_cast<std::uint8_t>(day);
  // Below, adding 86399, one less than the divisor, rounds the division up: second 0 stays tick 0,
  // while any remainder moves on to the next tick.
  const auto second = static_cast<std::uint64_t>(hours * 3600 + minutes * 60 + seconds);
  // The first tick at or after that second.
  clock.ticksSinceMidnight = static_cast<std::uint32_t>((second * pc::kTicksPerDay + 86399u) / 86400u);
  return clock;
}

std::optional<StartClock> ParseStartClock(std::string_view text) {
  // YYYY-MM-DD, then ' ' or 'T', then HH:MM[:SS].
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T') || text[13] != ':') return std::nullopt;
  if (text.size() == 19 && text[16] != ':') return std::nullopt;
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
  if (!Number(text.substr(0, 4), year) || !Number(text.substr(5, 2), month) || !Number(text.substr(8, 2), day) ||
      !Number(text.substr(11, 2), hours) || !Number(text.substr(14, 2), minutes)) {
    return std::nullopt;
  }
  // Seconds left out stay 0, so 10:00 means 10:00:00.
  if (text.size() == 19 && !Number(text.substr(17, 2), seconds)) return std::nullopt;
  // The years DOS's date functions take.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) {
    return std::nullopt;
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return ClockAt(year, month, day, hours, minutes, seconds);
}

std::string MenuFromLink(std::string_view text, bool& cut) {
  // "C:\TOOLS /x" gives "C:\TOOLS" with cut true, and "/x" an empty name; without a slash,
  // trailing blanks stay.
  const std::size_t slash = text.find('/');
  cut = slash != std::string_view::npos;
  if (!cut) return std::string(text);
  // As the shell reads the name before a "/": its trailing blanks removed.
  std::string_view name = text.substr(0, slash);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

}  // namespace kestran::web
