#pragma once
// Icon activation: a protected icon's password, a sub-menu opened in place of
// the current menu, or a command handed to DOS through the keyboard buffer.
#include "state/shell_state.h"

namespace kestran {

// For slot 4..lastSlot. Returns after a sub-menu has been opened or when the
// slot has no target; ends the program after a launch; does not return after
// a wrong password (the screen saver) or a bad sub-menu file (ShowUsageAndExit).
void ActivateSlot(ShellState& state, SlotId slot);

// After a problem shown on the status bar: the frame and the page drawn
// again, the highlight on `slot` where the page has it.
void RedrawDesktopAt(ShellState& state, SlotId slot);

// A sub-menu's name: the first 14 characters of the target field.
inline constexpr std::size_t kSubMenuNameLength = 14;

}  // namespace kestran
