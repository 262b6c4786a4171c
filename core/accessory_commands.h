#pragma once
// The accessories as the main loop opens them, and the commands they hand
// back: the pop-up menu's items and the calendar's Tab.
#include "state/shell_state.h"

namespace kestran {

// The pop-up menu, then the command of the item chosen in it. The caller
// redraws the page afterwards (EXIT and the screen saver do not come back).
void OpenPopupMenu(ShellState& state);

// The calendar; Tab in it starts the screen saver. The caller redraws the page.
void OpenCalendar(ShellState& state);

}  // namespace kestran
