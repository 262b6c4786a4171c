/*
 * Formats DOS's date and time as fixed-width text, padding by hand so that the length never
 * varies.
 */
#include "platform/clock_text.h"

#include "pc/machine.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
// Keeps only the last two digits: 7 gives "07", and a year of 1995 is passed as 19, then 95.
void AppendTwoDigits(std::string& text, int value) {
  text.push_back(static_cast<char>('0' + value / 10 % 10));
  text.push_back(static_cast<char>('0' + value % 10));
}
}  // namespace

std::string SystemDateText(ShellState& state) {
  const pc::DosDate date = state.machine->DosServices().GetDate();
  std::string text;
  AppendTwoDigits(text, date.month);
  text.push_back('-');
  AppendTwoDigits(text, date.day);
  text.push_back('-');
  AppendTwoDigits(text, date.year / 100);
  AppendTwoDigits(text, date.year % 100);
  return text;
}

std::string TimeOfDayText(ShellState& state, SecondRounding rounding) {
  const pc::DosTime now = state.machine->DosServices().GetTime();
  int seconds = now.hours * 3600 + now.minutes * 60 + now.seconds;
  // Rounding works on seconds since midnight so that carries reach minutes and hours; 23:59:59.50
  // becomes 86400, which wraps to 00:00:00.
  if (rounding == SecondRounding::Nearest && now.hundredths >= 50) seconds = (seconds + 1) % 86400;
  std::string text;
  AppendTwoDigits(text, seconds / 3600);
  text.push_back(':');
  AppendTwoDigits(text, seconds / 60 % 60);
  text.push_back(':');
  AppendTwoDigits(text, seconds % 60);
  return text;
}

std::string StatusClockText(ShellState& state) { return TimeOfDayText(state, SecondRounding::Nearest); }

}  // namespace kestran
