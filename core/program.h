#pragma once
// The program's entry: what DOS runs with the command tail.
#include <string_view>

#include "state/shell_state.h"

namespace kestran {

// Whether start-up shows its notice and waits for a key. A launcher that
// starts the shell again after each program it ran shows it the first time only.
enum class StartNotice { Show, Skip };

// Runs the shell on state.machine with the command tail. It ends the program
// through the DOS exit function (pc::ProgramTerminated) and never returns
// normally.
void RunKestran(ShellState& state, std::string_view commandTail, StartNotice notice = StartNotice::Show);

}  // namespace kestran
