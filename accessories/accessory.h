#pragma once
// What the accessories share. They sit below the core, so they never start
// its commands themselves: an accessory that the user leaves for one of them
// says so to its caller, and the main loop carries it out.
#include "state/shell_state.h"

namespace kestran {

// How an accessory was left: closed, or with Tab for the screen saver. Either
// way the desktop's hot spots are back in the HotSpotTable.
enum class AccessoryEnd { Closed, ScreenSaver };

// The shell's one input wait (WaitForInput of the main loop), so that the
// clock runs and the idle screen saver can start while an accessory is open.
inline void WaitForAccessoryInput(ShellState& state) { state.waitForInput(state); }

}  // namespace kestran
