#pragma once
// The program's entry: what DOS runs with the command tail.
#include <string_view>

#include "state/shell_state.h"

namespace kestran {

// Runs the shell on state.machine with the command tail. It ends the program
// through the DOS exit function (pc::ProgramTerminated) and never returns
// normally.
void RunKestran(ShellState& state, std::string_view commandTail);

}  // namespace kestran
