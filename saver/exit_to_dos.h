#pragma once
// EXIT: leaving the shell for DOS, guarded by the DOS-access password. It
// sits beside the screen saver, which a wrong password starts, so that the
// main loop and the pop-up menu's EXIT item both reach it.
#include "state/shell_state.h"

namespace kestran {

// Without a DOS-access password: 80x25 text mode and exit code 0. With one:
// asks for it; the right answer ends the program the same way, a wrong one
// starts the screen saver, which does not return here.
void ExitToDos(ShellState& state);

}  // namespace kestran
