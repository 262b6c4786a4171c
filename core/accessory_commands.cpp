#include "core/accessory_commands.h"

#include "accessories/accessory.h"
#include "accessories/calculator.h"
#include "accessories/calendar.h"
#include "accessories/popup_menu.h"
#include "core/main_loop.h"
#include "desktop/wallpaper.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

void StartScreenSaver(ShellState& /*state*/) {
  // NOT WIRED YET: RunScreenSaver (saver/, branch icons) has not landed; the
  // calendar's Tab and the menu's Screen Saver item come back to the desktop.
}

void RunPopupCommand(ShellState& state, PopupItem item) {
  switch (item) {
    case PopupItem::None: break;
    case PopupItem::Calendar: OpenCalendar(state); break;
    case PopupItem::Calculator: RunCalculator(state); break;
    case PopupItem::ScreenSaver: StartScreenSaver(state); break;
    case PopupItem::NewWallpaper:
      NewWallpaper(state);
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
  if (RunCalendar(state) == AccessoryEnd::ScreenSaver) StartScreenSaver(state);
}

}  // namespace kestran
