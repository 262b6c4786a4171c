#pragma once
// The one place that prints the usage text or a fatal file error and ends
// the program.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// The exit code of a run that ends with the usage text or a fatal file
// error: not 0, so that whoever started the program (a launcher, a session
// manager, --loop) sees the failure; 1 stays "no colour VGA".
inline constexpr std::uint8_t kFatalExitCode = 6;

// Prints the text of the code (a fatal file error also to DOS standard
// error) and ends the program with kFatalExitCode.
[[noreturn]] void ShowUsageAndExit(ShellState& state, UsageCode code);

}  // namespace kestran
