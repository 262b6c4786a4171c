#pragma once
// The calendar: a framed window over the desktop showing one month of 1900 to
// 2064 under the weekday initials, paged with keys or by clicks on the month
// name and the year. The month shown is kept between openings.
#include "accessories/accessory.h"
#include "state/shell_state.h"

namespace kestran {

inline constexpr std::int16_t kFirstCalendarYear = 1900;
inline constexpr std::int16_t kLastCalendarYear = 2064;

// Opens the window on the month shown when it was last left (today's month at
// the first opening, when today's date is read) and runs it until Enter, Esc,
// the close box or a click elsewhere closes it, or Tab asks for the screen
// saver. On return the desktop's hot spots are back and keyCode and slotId
// are 0; the window stays on the screen until the caller redraws the page.
AccessoryEnd RunCalendar(ShellState& state);

// The heading and the day grid of the month shown, into the open window;
// the day whose number is today's is red in every month.
void DrawCalendarMonth(ShellState& state);

}  // namespace kestran
