#pragma once
// The mouse services over the mouse driver (INT 33h), and the hit test that
// turns a button press into the id of a hot spot. Without a driver every
// service does nothing and gives zeros where it has outputs.
#include <cstdint>
#include <span>

#include "state/shell_state.h"

namespace kestran {

// present := -1 when a driver answers its reset, else 0 (and 0 at once when
// vector 33h is empty); state.mousePresent follows it.
void MouseInit(ShellState& state, std::int16_t& present);
// The driver's visibility counter: Show raises it (never above 0), Hide
// lowers it; the pointer is drawn while it is 0.
void MouseShow(ShellState& state);
void MouseHide(ShellState& state);
// Pointer position and the buttons held: bit 0 left, bit 1 right, bit 2 middle.
void MouseState(ShellState& state, std::int16_t& x, std::int16_t& y, std::int16_t& buttons);
// button 1 left, 2 right, 3 middle: the buttons held now, the presses of that
// button since the last call for it, and where the last of them was.
void MousePresses(ShellState& state, std::int16_t button, std::int16_t& status, std::int16_t& count,
                  std::int16_t& x, std::int16_t& y);
// speed mickeys per 8 pixels, horizontally and vertically.
void MouseSetSpeed(ShellState& state, std::int16_t speed);
// Writes the pointer position into y and x. While the left (1) or else the
// right (2) button is held, also writes that code into button and into id the
// id of the highest-numbered entry 1..count of the table under the pointer
// (its entry number when its id is negative), 0 when none is. count is taken
// modulo 256 and is at least 1; entries beyond the table never match.
void MouseHitTest(ShellState& state, std::span<const HotSpot> table, std::int16_t count, std::int16_t& y,
                  std::int16_t& x, std::int16_t& button, SlotId& id);
// Returns once no mouse button is held.
void WaitMouseRelease(ShellState& state);

}  // namespace kestran
