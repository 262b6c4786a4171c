#pragma once
// The pop-up command menu below the menu button: a framed list of ten items
// with a shadow, a highlight moved with Up and Down or by clicks.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// The items by their numbers in the menu; 4 and 9 are separators, which are
// never chosen.
enum class PopupItem : std::int16_t {
  None = 0,  // the menu was closed without a command
  Calendar = 1,
  Calculator = 2,
  ScreenSaver = 3,
  NewWallpaper = 5,
  ShowPaper = 6,
  FixedPaper = 7,
  RandomPaper = 8,
  Exit = 10,
};

// Opens the menu once no mouse button is held and runs it until an item is
// chosen (returned with its highlight left on the screen) or the menu is
// closed (None, with keyCode and slotId 0). Either way the desktop's hot spots
// are back. The caller carries out the item's command and then redraws the
// page, which erases the menu.
PopupItem RunPopupMenu(ShellState& state);

}  // namespace kestran
