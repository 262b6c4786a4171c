#include "core/main_loop.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <string>

#include "accessories/calculator.h"
#include "core/accessory_commands.h"
#include "core/activation.h"
#include "saver/exit_to_dos.h"
#include "saver/screen_saver.h"
#include "state/control.h"
#include "desktop/desktop_drawing.h"
#include "desktop/desktop_layout.h"
#include "desktop/wallpaper.h"
#include "pc/addresses.h"
#include "pc/machine.h"
#include "platform/clock_text.h"
#include "platform/graphics.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/rom_text.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::int16_t kFastest = 10;
constexpr std::int16_t kSlowest = 1;
constexpr auto kTicksPerDay = static_cast<std::int32_t>(pc::kTicksPerDay);

// The tick counter restarts at midnight. The clock's next redraw and the idle
// start are raw tick counts, so when the counter has gone back they are moved
// back by a day with it; otherwise the clock would stop and the idle screen
// saver never start after midnight.
void FollowMidnight(ShellState& state, std::int32_t now, std::int32_t& idleStart) {
  if (now < state.lastTickSeen) {
    state.nextClockTick -= kTicksPerDay;
    idleStart -= kTicksPerDay;
  }
  state.lastTickSeen = now;
}

void DrawClock(ShellState& state) {
  FillBox(state, layout::kClockLeft, layout::kStatusBarTop, layout::kClockRight, layout::kStatusBarBottom, colour::kBlue);
  std::int16_t x = layout::kClockLeft;
  DrawRomText(state, StatusClockText(state), x, layout::kStatusTextY, colour::kWhite, 8);
}

void MoveHighlight(ShellState& state, KeyCode key) {
  if (state.page.lastSlot == kNoSlot) return;
  DrawIconLabel(state, state.page.selectedSlot, colour::kWhite, colour::kBlack);
  std::int16_t slot = state.page.selectedSlot;
  switch (key) {
    case keys::kUp: slot = static_cast<std::int16_t>(slot - 8); break;
    case keys::kLeft: slot = static_cast<std::int16_t>(slot - 1); break;
    case keys::kRight: slot = static_cast<std::int16_t>(slot + 1); break;
    case keys::kDown: slot = static_cast<std::int16_t>(slot + 8); break;
    case keys::kHome: slot = kFirstSlot; break;
    case keys::kEnd: slot = state.page.lastSlot; break;
    default: break;
  }
  if (slot < kFirstSlot) slot = kFirstSlot;
  if (slot > state.page.lastSlot) slot = state.page.lastSlot;
  state.page.selectedSlot = slot;
  DrawIconLabel(state, state.page.selectedSlot, colour::kBlack, colour::kWhite);
}

// Flashes a page button white for 3 ticks.
void FlashButton(ShellState& state, const char* text, std::int16_t left) {
  std::int16_t x = left;
  DrawRomText(state, text, x, layout::kTitleTextY, colour::kWhite, 8);
  WaitTicks(state, 3);
  x = left;
  DrawRomText(state, text, x, layout::kTitleTextY, colour::kBlack, 8);
}

void TurnPage(ShellState& state, SlotId button) {
  if (button == kPreviousPage) {
    if (state.page.currentPage <= 1) return;
    MouseHide(state);
    FlashButton(state, "<<", layout::kPreviousPageTextX);
    state.page.currentPage = static_cast<std::int16_t>(state.page.currentPage - 1);
  } else {
    if (state.page.currentPage >= state.page.pageCount) return;
    MouseHide(state);
    FlashButton(state, ">>", layout::kNextPageTextX);
    state.page.currentPage = static_cast<std::int16_t>(state.page.currentPage + 1);
  }
  DrawPage(state);
}

void ChangeMouseSpeed(ShellState& state, SlotId button) {
  if (button == kPreviousPage && state.mouseSpeed < kFastest) {
    state.mouseSpeed = static_cast<std::int16_t>(state.mouseSpeed + 1);
  }
  if (button == kNextPage && state.mouseSpeed > kSlowest) state.mouseSpeed = static_cast<std::int16_t>(state.mouseSpeed - 1);
  if (state.mousePresent == kFalse) return;
  std::int16_t x = layout::kMouseSpeedLeft;
  // " " and the speed, built in place (no allocation while drawing).
  std::array<char, 8> text{' '};
  const auto written = std::to_chars(text.data() + 1, text.data() + text.size(), state.mouseSpeed);
  DrawRomText(state, std::string_view(text.data(), static_cast<std::size_t>(written.ptr - text.data())), x,
              layout::kStatusTextY, colour::kWhite, 8);
  WaitTicks(state, 5);
  MouseSetSpeed(state, state.mouseSpeed);
  FillBox(state, layout::kMouseSpeedLeft, layout::kStatusBarTop, layout::kMouseSpeedRight, layout::kStatusBarBottom,
          colour::kBlue);
}

void ActOnKey(ShellState& state) {
  switch (state.keyCode) {
    case keys::kEsc: state.slotId = kMenuButton; break;
    case keys::kPgUp: state.slotId = kPreviousPage; break;
    case keys::kPgDn: state.slotId = kNextPage; break;
    case keys::kEnter: state.slotId = state.page.selectedSlot; break;
    case keys::kF1:
      state.slotId = kMenuButton;
      state.clickButton = 1;
      break;
    case keys::kUp:
    case keys::kLeft:
    case keys::kRight:
    case keys::kDown:
    case keys::kHome:
    case keys::kEnd:
      MoveHighlight(state, state.keyCode);
      break;
    // The wallpaper commands cover the desktop; the page is drawn again after each.
    case keys::kAltW:
      NewWallpaper(state);
      DrawPage(state);
      break;
    case keys::kAltS:
      ShowWallpapers(state);
      DrawPage(state);
      break;
    case keys::kAltF:
      FixWallpaper(state);
      DrawPage(state);
      break;
    case keys::kAltR:
      RandomWallpaper(state);
      DrawPage(state);
      break;
    case keys::kAltC:
      OpenCalendar(state);
      DrawPage(state);
      break;
    case keys::kAltN:
      RunCalculator(state);
      DrawPage(state);
      break;
    case keys::kTab:
      RunScreenSaver(state);
      break;
    default: break;
  }
}

void ActOnSlot(ShellState& state) {
  const SlotId slot = state.slotId;
  if (slot == kMenuButton) {
    // A left click or F1 opens the pop-up menu; Esc or a right click is EXIT.
    if (state.clickButton == 1) {
      OpenPopupMenu(state);
      DrawPage(state);
    } else {
      ExitToDos(state);
    }
  } else if (slot == kPreviousPage || slot == kNextPage) {
    if (AltHeld(state) != kFalse) {
      ChangeMouseSpeed(state, slot);
    } else {
      TurnPage(state, slot);
    }
  }
  if (slot >= kFirstSlot && slot <= kLastSlotId && slot <= state.page.lastSlot) ActivateSlot(state, slot);
}

void RunPass(ShellState& state) {
  WaitForInput(state);
  if (state.keyCode != 0) ActOnKey(state);
  ActOnSlot(state);
}
}  // namespace

void WaitForInput(ShellState& state) {
  state.clickButton = 0;
  state.keyCode = 0;
  MouseShow(state);
  // The machine's devices change only while the shell gives its time away.
  // Giving it once before the first poll lets a held button or a held key
  // be seen to end, instead of every pass finding it at once for ever.
  ReleaseTimeSlice(state);
  std::int32_t idleStart = TickCount(state);
  std::int32_t unused = idleStart;
  FollowMidnight(state, idleStart, unused);
  for (;;) {
    MouseHitTest(state, state.hotSpotTable, state.hotSpotCount, state.mouseY, state.mouseX, state.clickButton,
                 state.slotId);
    state.keyCode = KeysWaiting(state);
    const std::int32_t now = TickCount(state);
    FollowMidnight(state, now, idleStart);
    if (now > state.nextClockTick) {
      DrawClock(state);
      state.nextClockTick = TickCount(state) + kClockTicks;
      if (state.nextClockTick - idleStart > kIdleLimitTicks) RunScreenSaver(state);
    }
    if (state.clickButton != 0 || state.keyCode != 0) break;
    // Nothing changes here before the clock's next redraw unless input comes.
    ReleaseTimeSliceFor(state, static_cast<std::uint32_t>(std::max(state.nextClockTick + 1 - now, 1)));
  }
  if (state.keyCode > 0) {
    state.keyCode = PeekKey(state);
    FlushKeyboard(state);
    state.slotId = kNoSlot;
  }
}

void RunMainLoop(ShellState& state) {
  state.waitForInput = WaitForInput;
  for (;;) {
    try {
      RunPass(state);
    } catch (const ResumeMainLoop&) {
      // The screen saver has redrawn the page; the next pass starts afresh.
    }
  }
}

}  // namespace kestran
