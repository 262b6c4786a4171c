#pragma once
// The system date and time of day as the shell shows them, from DOS.
#include <string>

#include "state/shell_state.h"

namespace kestran {

// The system date as ten characters "mm-dd-yyyy".
std::string SystemDateText(ShellState& state);

enum class SecondRounding { Truncate, Nearest };
// The time of day as eight characters "hh:mm:ss", 24-hour clock.
std::string TimeOfDayText(ShellState& state, SecondRounding rounding);

// The status bar's clock: the time of day rounded to the nearest second. The
// frame and the main loop's redraws both show it, so the clock never reads a
// second earlier than the drawing before it.
std::string StatusClockText(ShellState& state);

}  // namespace kestran
