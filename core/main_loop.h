#pragma once
// The main loop: the one input wait of the shell, with the status bar's clock
// and the idle limit, and the dispatch of keys and clicks.
#include "state/shell_state.h"

namespace kestran {

// Waits for a key or a click. On return either keyCode holds the key, slotId
// is 0 and the keyboard buffer is empty, or keyCode is 0, clickButton is 1 or
// 2 and slotId is the hot spot under the pointer (0 for none).
void WaitForInput(ShellState& state);

// Repeats passes of: wait, act on the key, act on the slot. Never returns.
[[noreturn]] void RunMainLoop(ShellState& state);


// Ticks of the idle limit, measured from the start of the wait to a clock redraw.
inline constexpr std::int32_t kIdleLimitTicks = 4800;
// Ticks between two clock redraws.
inline constexpr std::int32_t kClockTicks = 18;

}  // namespace kestran
