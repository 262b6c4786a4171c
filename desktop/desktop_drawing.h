#pragma once
// The desktop on the 640x480 graphics screen: the title bar with its three
// buttons, the status bar with clock, date and page indicator, the page of
// icons with their two-line labels and the highlight, and the hot spots that
// clicks are tested against.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// The top-left pixel of an icon slot's 32x32 picture (slot 4..59, row by row
// from the top left): columns from x = 24 every 80 pixels, rows from y = 28
// every 64 pixels.
std::int16_t SlotLeft(SlotId slot);
std::int16_t SlotTop(SlotId slot);

// Writes the desktop's 59 hot spots (menu button, previous page, next page,
// the 56 icon slots) and sets hotSpotCount to 59.
void ResetHotSpots(ShellState& state);

// Title bar with the title built from menuPath, the three buttons, the status
// bar with the time of day and dateLine; shows the mouse pointer at the end.
// The caller has hidden it.
void DrawFrame(ShellState& state);

// The page currentPage of the menu file: the desktop area renewed, every icon
// of the page with its frame and label (one record read per slot), the page
// indicator and the highlight on slot 4. Sets selectedSlot to 4 and lastSlot
// to the slot of the page's last icon (0 when it has none). Hides the pointer
// for the whole drawing.
void DrawPage(ShellState& state);

// The slot's label from slotLabels as two centred lines of up to 10
// characters under its picture, each on a box of its own; the left and bottom
// come from the slot's hot spot. Leaves the pointer alone.
void DrawIconLabel(ShellState& state, SlotId slot, std::int16_t textColour, std::int16_t boxColour);

}  // namespace kestran
