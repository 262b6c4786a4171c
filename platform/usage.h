#pragma once
// The one place that prints the usage text or a fatal file error and ends
// the program.
#include "state/shell_state.h"

namespace kestran {

// Prints the text of the code and ends the program with exit code 0.
[[noreturn]] void ShowUsageAndExit(ShellState& state, UsageCode code);

}  // namespace kestran
