/*
 * Turns each click into a key first, so that mouse and keyboard share one path through Navigate,
 * which changes the month and year kept in state.calendar and tells the loop whether to redraw.
 * The grid comes from the date services: the day number of the month's first gives its weekday,
 * and its distance from the next month's first gives the length. The frame is drawn once per
 * opening and must come before the grid, because drawing it blanks the grid's rows. The window's
 * own hot spots stand in the shared table until the loop ends.
 */
#include "accessories/calendar.h"

#include <string>
#include <string_view>

#include "accessories/date_services.h"
#include "desktop/desktop_drawing.h"
#include "platform/clock_text.h"
#include "platform/fast_print.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/number_text.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

// Code page 437 characters of the window.
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleVertical = '\xBA';
constexpr char kFullBlock = '\xDB';

constexpr std::int16_t kFrameAttribute = 0x70;    // black on light grey
constexpr std::int16_t kWeekdayAttribute = 0x72;  // green on light grey
constexpr std::int16_t kTodayAttribute = 0x74;    // red on light grey
constexpr std::int16_t kShadowAttribute = 0x00;

// Text cells count from 1, and the hot spots below give the same places in pixels, 8 wide and 16
// high: column 31 of row 10 starts at x 240, y 144. Moving the window means changing both.
constexpr std::int16_t kTopRow = 10;
constexpr std::int16_t kLeftColumn = 30;
constexpr std::int16_t kHeadingRow = 11;
constexpr std::int16_t kMonthNameColumn = 32;
constexpr std::int16_t kYearColumn = 46;
constexpr std::int16_t kWeekdayRow = 12;
constexpr std::int16_t kFirstGridRow = 13;
// Six grid rows are the most a month can need: 31 days starting on a Saturday put the 30th and
// 31st in the sixth.
constexpr std::int16_t kLastGridRow = 18;
constexpr std::int16_t kBottomRow = 19;
constexpr std::int16_t kGridColumn = 31;      // Sunday's cell
constexpr std::int16_t kLastCellColumn = 49;  // Saturday's cell
constexpr std::int16_t kCellWidth = 3;

// The three click areas: the close box, the month name and the year.
constexpr HotSpot kCalendarHotSpots[] = {
    {144, 240, 159, 263, 1},
    {160, 240, 175, 279, 2},
    {160, 352, 175, 399, 3},
};
// Each id is the entry's position in kCalendarHotSpots plus 1; TakeClickAsKey indexes the array by
// that rule.
constexpr SlotId kCloseBox = 1;
constexpr SlotId kMonthArea = 2;
constexpr SlotId kYearArea = 3;

// The upper limit leaves room for the length of December 2064, which needs the day number of 1
// January 2065, the last year DayNumber accepts.
std::int16_t ClampYear(int year) {
  if (year < kFirstCalendarYear) return kFirstCalendarYear;
  if (year > kLastCalendarYear) return kLastCalendarYear;
  return static_cast<std::int16_t>(year);
}

// Today's month is shown at the first opening and by Home. A system date
// beyond 2064 (DOS dates run to 2099) shows the same month of 2064, whose
// days the date services can still count.
void ShowTodaysMonth(ShellState& state) {
  state.calendar.calendarMonth = state.calendar.calendarTodayMonth;
  state.calendar.calendarYear = ClampYear(state.calendar.calendarTodayYear);
}

// Fixed positions step over the dashes: "03-15-2024" gives 3, 15 and 2024.
void ReadToday(ShellState& state) {
  const std::string date = SystemDateText(state);  // "mm-dd-yyyy"
  state.calendar.calendarTodayMonth = ParseInt(date.substr(0, 2));
  state.calendar.calendarTodayDay = ParseInt(date.substr(3, 2));
  state.calendar.calendarTodayYear = ParseInt(date.substr(6, 4));
}

void DrawWindow(ShellState& state) {
  const std::string blankRow = kDoubleVertical + std::string(20, ' ') + kDoubleVertical;
  MouseHide(state);
  FastPrint(state, "\xC9[\xFE]" + std::string(17, kDoubleHorizontal) + "\xBB", kTopRow, kLeftColumn,
            kFrameAttribute);
  FastPrint(state, blankRow, kHeadingRow, kLeftColumn, kFrameAttribute);
  FastPrint(state, "\xC8" + std::string(20, kDoubleHorizontal) + "\xBC", kBottomRow, kLeftColumn, kFrameAttribute);
  for (std::int16_t row = kWeekdayRow; row <= kLastGridRow; ++row) {
    FastPrint(state, blankRow, row, kLeftColumn, kFrameAttribute);
  }
  // Each initial is the second character of its three-column cell, so it stands above the units
  // digit of the day numbers.
  FastPrint(state, " S  M  T  W  T  F  S", kWeekdayRow, kGridColumn, kWeekdayAttribute);
  FastPrint(state, std::string(22, kFullBlock), kBottomRow + 1, kLeftColumn + 2, kShadowAttribute);
  for (std::int16_t row = kHeadingRow; row <= kBottomRow; ++row) {
    FastPrint(state, std::string(2, kFullBlock), row, kLeftColumn + 22, kShadowAttribute);
  }
  MouseShow(state);
}

void SetCalendarHotSpots(ShellState& state) {
  for (std::size_t k = 0; k < std::size(kCalendarHotSpots); ++k) state.hotSpotTable[k] = kCalendarHotSpots[k];
  state.hotSpotCount = static_cast<std::int16_t>(std::size(kCalendarHotSpots));
}

// The area's outline in white while the button is held, then in the
// window's grey again.
void MarkWhileHeld(ShellState& state, const HotSpot& area) {
  MouseHide(state);
  const auto top = static_cast<std::int16_t>(area.top - 2);
  const auto bottom = static_cast<std::int16_t>(area.bottom + 2);
  DrawBox(state, area.left, top, area.right, bottom, colour::kWhite);
  WaitMouseRelease(state);
  DrawBox(state, area.left, top, area.right, bottom, colour::kLightGrey);
  MouseShow(state);
}

// A click becomes the key it stands for: the close box is Esc, the month
// name Left or (right button) Right, the year Up or (right button) Down; a
// click anywhere else is Esc at once.
void TakeClickAsKey(ShellState& state) {
  const SlotId area = state.slotId;
  // Ids outside 1 to 3 leave here, which keeps the index area - 1 within the array.
  if (area < kCloseBox || area > kYearArea) {
    state.keyCode = keys::kEsc;
    return;
  }
  MarkWhileHeld(state, kCalendarHotSpots[area - 1]);
  const bool left = state.clickButton == 1;
  if (area == kCloseBox) state.keyCode = keys::kEsc;
  if (area == kMonthArea) state.keyCode = left ? keys::kLeft : keys::kRight;
  if (area == kYearArea) state.keyCode = left ? keys::kUp : keys::kDown;
}

// Acts on a navigation key; false for a key the calendar ignores.
bool Navigate(ShellState& state, KeyCode key) {
  std::int16_t& month = state.calendar.calendarMonth;
  std::int16_t& year = state.calendar.calendarYear;
  switch (key) {
    case keys::kHome: ShowTodaysMonth(state); return true;
    case keys::kUp:
      // At the limit nothing changes, so false also spares the redraw.
      if (year <= kFirstCalendarYear) return false;
      year = static_cast<std::int16_t>(year - 1);
      return true;
    case keys::kDown:
      if (year >= kLastCalendarYear) return false;
      year = static_cast<std::int16_t>(year + 1);
      return true;
    case keys::kLeft:
      month = static_cast<std::int16_t>(month - 1);
      if (month < 1) {
        month = 12;
        // The month wraps even when the year is held at the limit: Left from January 1900 shows
        // December 1900.
        year = ClampYear(year - 1);
      }
      return true;
    case keys::kRight:
      month = static_cast<std::int16_t>(month + 1);
      if (month > 12) {
        month = 1;
        year = ClampYear(year + 1);
      }
      return true;
    // A jump of ten years stops at the limit, 1905 going to 1900.
    case keys::kPgUp: year = ClampYear(year - 10); return true;
    case keys::kPgDn: year = ClampYear(year + 10); return true;
    default: return false;
  }
}

// For 0 to 99 only. The leading zero matters because DayNumber reads digits in pairs and skips
// dashes: "3-01-2024" would be taken as month 30 and refused.
std::string TwoDigits(int value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

std::string FirstOfMonth(int month, int year) { return TwoDigits(month) + "-01-" + std::to_string(year); }

}  // namespace

void DrawCalendarMonth(ShellState& state) {
  MouseHide(state);
  // Cleared first, since another month may start later or end sooner and would leave old numbers
  // standing.
  for (std::int16_t row = kFirstGridRow; row <= kLastGridRow; ++row) {
    FastPrint(state, std::string(20, ' '), row, kGridColumn, kFrameAttribute);
  }
  FastPrint(state, MonthName(state.calendar.calendarMonth), kHeadingRow, kMonthNameColumn, kFrameAttribute);
  FastPrint(state, std::to_string(state.calendar.calendarYear), kHeadingRow, kYearColumn, kFrameAttribute);

  const int month = state.calendar.calendarMonth;
  const int year = state.calendar.calendarYear;
  const std::int16_t first = DayNumber(FirstOfMonth(month, year));
  const std::int16_t next = DayNumber(month == 12 ? FirstOfMonth(1, year + 1) : FirstOfMonth(month + 1, year));
  // For February 2024 the day numbers are 16103 and 16132, which makes 29 days, so leap years need
  // no case here.
  const int days = next - first;

  std::int16_t row = kFirstGridRow;
  // Weekday counts from Sunday as 1: 1 February 2024 is a Thursday, 5, and starts in column 31 + 3
  // * 4 = 43.
  auto column = static_cast<std::int16_t>(kGridColumn + kCellWidth * (Weekday(first) - 1));
  for (int day = 1; day <= days; ++day) {
    // Tested before printing, so a month that ends on a Saturday opens no further row.
    if (column > kLastCellColumn) {
      column = kGridColumn;
      row = static_cast<std::int16_t>(row + 1);
    }
    const std::string number = day < 10 ? " " + std::to_string(day) : std::to_string(day);
    FastPrint(state, number, row, column, day == state.calendar.calendarTodayDay ? kTodayAttribute : kFrameAttribute);
    column = static_cast<std::int16_t>(column + kCellWidth);
  }
  MouseShow(state);
}

AccessoryEnd RunCalendar(ShellState& state) {
  // Month 0 means that no month has been shown yet; Navigate keeps the month within 1 to 12, so
  // later openings skip this and keep the date read first.
  if (state.calendar.calendarMonth == 0) {
    ReadToday(state);
    ShowTodaysMonth(state);
  }
  DrawWindow(state);
  DrawCalendarMonth(state);
  SetCalendarHotSpots(state);

  for (;;) {
    WaitForAccessoryInput(state);
    if (state.clickButton != 0) TakeClickAsKey(state);
    // Copied because keyCode is cleared before the return value is chosen.
    const KeyCode key = state.keyCode;
    if (key == keys::kTab || key == keys::kEnter || key == keys::kEsc) {
      ResetHotSpots(state);
      state.keyCode = 0;
      state.slotId = kNoSlot;
      return key == keys::kTab ? AccessoryEnd::ScreenSaver : AccessoryEnd::Closed;
    }
    if (Navigate(state, key)) DrawCalendarMonth(state);
  }
}

}  // namespace kestran
