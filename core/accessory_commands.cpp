/*
 * Turns what the user picked in an accessory into the next action: the pop-up menu returns an
 * item, a switch runs it, and the calendar's end value can lead on to the screen saver.
 */
#include "core/accessory_commands.h"

#include "accessories/accessory.h"
#include "accessories/calculator.h"
#include "accessories/calendar.h"
#include "accessories/popup_menu.h"
#include "core/main_loop.h"
#include "desktop/wallpaper.h"
#include "saver/exit_to_dos.h"
#include "saver/screen_saver.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

// The calendar's Tab and the menu's Screen Saver item: the saver resumes the
// main loop on the desktop and does not return.
void StartScreenSaver(ShellState& state) { RunScreenSaver(state); }

void RunPopupCommand(ShellState& state, PopupItem item) {
  switch (item) {
    case PopupItem::None: break;
    // Goes through OpenCalendar, not RunCalendar, so that Tab works the same here as when the
    // calendar is opened directly.
    case PopupItem::Calendar: OpenCalendar(state); break;
    case PopupItem::Calculator: RunCalculator(state); break;
    case PopupItem::ScreenSaver: StartScreenSaver(state); break;
    case PopupItem::NewWallpaper:
      NewWallpaper(state);
      // Key and slot are cleared after NewWallpaper, so no value it leaves in the shared state
      // reaches the caller.
      state.keyCode = 0;
      state.slotId = kNoSlot;
      break;
    case PopupItem::ShowPaper:
      ShowWallpapers(state);
      break;
    case PopupItem::FixedPaper:
      FixWallpaper(state);
      break;
    case PopupItem::RandomPaper:
      RandomWallpaper(state);
      break;
    case PopupItem::Exit: ExitToDos(state); break;
  }
}

}  // namespace

void OpenPopupMenu(ShellState& state) { RunPopupCommand(state, RunPopupMenu(state)); }

void OpenCalendar(ShellState& state) {
  // Any other end just returns to the caller.
  if (RunCalendar(state) == AccessoryEnd::ScreenSaver) StartScreenSaver(state);
}

}  // namespace kestran
