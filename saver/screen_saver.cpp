#include "saver/screen_saver.h"

#include "desktop/desktop_drawing.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/password_prompt.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "state/control.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
// No wallpaper tile has been loaded (no PAPER.ICN, or one without tiles):
// the image is empty and nothing is drawn, so the screen stays black.
bool HasImage(const TileImage& tile) {
  const bool width = tile.bytes[0] != 0 || tile.bytes[1] != 0;
  const bool height = tile.bytes[2] != 0 || tile.bytes[3] != 0;
  return width && height;
}

// Shows the tile jumping about until a key, a button or a pointer movement.
void JumpUntilTouched(ShellState& state) {
  const bool image = HasImage(state.wallpaperTile);
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t startX = 0;
  std::int16_t startY = 0;
  std::int16_t buttons = 0;
  state.keyCode = 0;
  MouseState(state, startX, startY, buttons);
  for (;;) {
    if (image) PutImage(state, x, y, state.wallpaperTile, PutMode::Replace);
    WaitTicks(state, kSaverImageTicks);
    // The same image put again with Xor turns its square black again.
    if (image) PutImage(state, x, y, state.wallpaperTile, PutMode::Xor);
    x = RandomInt(state, kSaverMostX);
    y = RandomInt(state, kSaverMostY);
    std::int16_t mouseX = 0;
    std::int16_t mouseY = 0;
    MouseState(state, mouseX, mouseY, buttons);
    if (buttons != 0 || mouseX != startX || mouseY != startY || KeysWaiting(state) > 0) return;
  }
}
}  // namespace

void RunScreenSaver(ShellState& state) {
  for (;;) {
    MouseHide(state);
    ClearScreen(state);
    WaitTicks(state, kSaverBlankTicks);
    JumpUntilTouched(state);
    // The key that ended the saver, and any other, does nothing else.
    FlushKeyboard(state);
    state.slotId = kNoSlot;
    if (state.dosPassword.empty() || AskPassword(state) == state.dosPassword) break;
  }
  DrawFrame(state);
  ResetHotSpots(state);
  DrawPage(state);
  throw ResumeMainLoop{};
}

}  // namespace kestran
