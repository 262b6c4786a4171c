#include "saver/screen_saver.h"

#include <algorithm>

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
// The tile is drawn as icons and the wallpaper are, the 32x32 picture its
// 512 pixel bytes hold whatever its width and height words say. With no tile
// loaded (no PAPER.ICN, or one without tiles) those bytes are all 0: a black
// square on the black screen, so nothing is drawn at all.
bool HasImage(const TileImage& tile) {
  const std::uint8_t* pixels = tile.Row(0);
  const std::uint8_t* end = tile.bytes.data() + tile.bytes.size();
  return std::any_of(pixels, end, [](std::uint8_t byte) { return byte != 0; });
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
