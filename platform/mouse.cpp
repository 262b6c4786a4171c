/*
 * Passes mouse requests to the machine's driver and matches a held button against a table of
 * screen rectangles. MouseInit records in the shell state whether a driver answered, and the other
 * services test that flag before touching the driver, so it has to run first. Positions and
 * buttons are read afresh on each call; nothing else is kept here between calls.
 */
#include "platform/mouse.h"

#include "pc/machine.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::uint8_t kMouseVector = 0x33;
constexpr std::uint16_t kButtonBits = 0x07;
constexpr std::uint16_t kLeftButton = 0x01;
constexpr std::uint16_t kRightButton = 0x02;

bool Present(const ShellState& state) { return state.mousePresent != kFalse; }

// Both bounds are inclusive. With low 10 and high -1 the upper bound becomes 65535, so every value
// from 10 up and every negative value passes.
bool Within(std::int16_t low, std::int16_t value, std::int16_t high) {
  // The bounds are compared as unsigned words: a negative bound lies beyond 32767.
  const auto u = static_cast<std::uint16_t>(value);
  return static_cast<std::uint16_t>(low) <= u && u <= static_cast<std::uint16_t>(high);
}
}  // namespace

void MouseInit(ShellState& state, std::int16_t& present) {
  pc::Machine& machine = *state.machine;
  present = kFalse;
  // A zero segment means no handler is installed, so the reset is not attempted and present stays
  // 0.
  if (machine.DosServices().GetVector(kMouseVector).segment != 0) {
    present = machine.Mouse().Reset().status;
  }
  state.mousePresent = present;
}

void MouseShow(ShellState& state) {
  if (Present(state)) state.machine->Mouse().Show();
}

void MouseHide(ShellState& state) {
  if (Present(state)) state.machine->Mouse().Hide();
}

void MouseState(ShellState& state, std::int16_t& x, std::int16_t& y, std::int16_t& buttons) {
  x = y = buttons = 0;
  if (!Present(state)) return;
  const pc::MouseStatus status = state.machine->Mouse().GetStatus();
  x = status.x;
  y = status.y;
  buttons = static_cast<std::int16_t>(status.buttons & kButtonBits);
}

void MousePresses(ShellState& state, std::int16_t button, std::int16_t& status, std::int16_t& count,
                  std::int16_t& x, std::int16_t& y) {
  status = count = x = y = 0;
  if (!Present(state)) return;
  // The driver numbers the buttons from 0.
  const pc::MousePressData data =
      state.machine->Mouse().GetPressData(static_cast<std::uint16_t>(button - 1));
  status = static_cast<std::int16_t>(data.status & kButtonBits);
  count = static_cast<std::int16_t>(data.count);
  x = data.x;
  y = data.y;
}

void MouseSetSpeed(ShellState& state, std::int16_t speed) {
  if (Present(state)) state.machine->Mouse().SetMickeyRatio(speed, speed);
}

void MouseHitTest(ShellState& state, std::span<const HotSpot> table, std::int16_t count, std::int16_t& y,
                  std::int16_t& x, std::int16_t& button, SlotId& id) {
  // Without a driver all four outputs keep the caller's values; with no left or right button held,
  // button and id do.
  if (!Present(state)) return;
  const pc::MouseStatus status = state.machine->Mouse().GetStatus();
  x = status.x;
  y = status.y;

  std::int16_t code = 0;
  if ((status.buttons & kLeftButton) != 0) {
    code = 1;
  } else if ((status.buttons & kRightButton) != 0) {
    code = 2;
  } else {
    return;
  }

  // A count of 300 gives 44, and 256 gives 0, which becomes 1.
  std::size_t entries = static_cast<std::uint16_t>(count) & 0xFFu;
  if (entries == 0) entries = 1;
  SlotId found = kNoSlot;
  // Searching downwards lets the later entry win where rectangles overlap.
  for (std::size_t k = entries; k >= 1; --k) {
    if (k > table.size()) continue;
    const HotSpot& spot = table[k - 1];
    if (Within(spot.top, status.y, spot.bottom) && Within(spot.left, status.x, spot.right)) {
      // A negative id in the seventh entry yields 7.
      found = spot.id < 0 ? static_cast<SlotId>(k) : spot.id;
      break;
    }
  }
  id = found;
  button = code;
}

void WaitMouseRelease(ShellState& state) {
  if (!Present(state)) return;
  pc::Machine& machine = *state.machine;
  while ((machine.Mouse().GetStatus().buttons & kButtonBits) != 0) {
    // Yielding on each pass lets the host deliver the release that ends the loop.
    machine.ReleaseTimeSlice(pc::WaitKind::Input);
  }
}

}  // namespace kestran
