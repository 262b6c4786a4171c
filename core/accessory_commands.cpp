#include "core/accessory_commands.h"

#include "accessories/accessory.h"
#include "accessories/calendar.h"
#include "accessories/popup_menu.h"
#include "core/main_loop.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

void StartScreenSaver(ShellState& /*state*/) {
  // NOT WIRED YET: RunScreenSaver (saver/, branch icons) has not landed; the
  // calendar's Tab and the menu's Screen Saver item come back to the desktop.
}

// The next wallpaper, back to the first after the last; none to load without any.
void NextWallpaper(ShellState& state) {
  state.wallpaperNumber = static_cast<std::int16_t>(state.wallpaperNumber + 1);
  if (state.wallpaperNumber > state.wallpaperCount) state.wallpaperNumber = 1;
  // NOT WIRED YET: LoadWallpaper (desktop/wallpaper.h, branch wallpaper).
}

void RunPopupCommand(ShellState& state, PopupItem item) {
  switch (item) {
    case PopupItem::None: break;
    case PopupItem::Calendar: OpenCalendar(state); break;
    case PopupItem::Calculator:
      // NOT WIRED YET: RunCalculator (accessories/, branch calculator).
      break;
    case PopupItem::ScreenSaver: StartScreenSaver(state); break;
    case PopupItem::NewWallpaper:
      NextWallpaper(state);
      state.keyCode = 0;
      state.slotId = 0;
      break;
    case PopupItem::ShowPaper:
      // NOT WIRED YET: ShowWallpapers (desktop/wallpaper.h, branch wallpaper).
      break;
    case PopupItem::FixedPaper:
      // NOT WIRED YET: FixWallpaper (desktop/wallpaper.h, branch wallpaper).
      break;
    case PopupItem::RandomPaper:
      // NOT WIRED YET: RandomWallpaper (desktop/wallpaper.h, branch wallpaper).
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
