#pragma once
// The shell's side of a menu's command file (desktop/menu_commands.h): read
// at a launch through the DOS file services, as the menu itself is, beside
// the menu that shows now.
#include <cstdint>
#include <string>

#include "desktop/menu_commands.h"
#include "state/shell_state.h"

namespace kestran {

// The command of record `record` from the command file beside menuPath.
// False with `problem` saying what is wrong ("C:\MAIN.CMD: not found") when
// the file is missing, cannot be read, is larger than any command file, is
// unsound anywhere, or holds no command for the key.
bool LookUpMenuCommand(ShellState& state, std::uint32_t record, MenuCommand& entry, std::string& problem);

// Tells the user that an icon's command could not be found, and that nothing
// was run: the problem across the status bar, white on black, after
// "ERROR! " (standard error also gets "; nothing was run"); a short tone; a
// pause of three seconds that a key ends (the key
// stays in the buffer). The caller
// redraws the desktop.
void ShowCommandFileError(ShellState& state, const std::string& problem);

// The same on the status bar alone, for a problem the host has told already.
void ShowLaunchProblem(ShellState& state, const std::string& problem);

}  // namespace kestran
