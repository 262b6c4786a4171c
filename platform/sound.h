#pragma once
// The speaker, driven by channel 2 of the interval timer, and the console bell.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// Sounds the speaker at `frequency` hertz (taken as unsigned) for
// WaitTicks(ticks), then silences it. Below 37 Hz it returns at once, silent.
void Tone(ShellState& state, std::int16_t frequency, std::int16_t ticks);
// The console bell: the BEL character through DOS direct console output.
void Beep(ShellState& state);

}  // namespace kestran
