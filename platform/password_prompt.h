#pragma once
// The shell's one password prompt, used by EXIT, a protected icon and the
// screen saver. It lives among the platform services so that the screen
// saver, which may not reach the shell core, can ask with it too.
#include <string>

#include "state/shell_state.h"

namespace kestran {

// Clears the screen, asks "Password ?" at the top left and echoes up to ten
// typed characters as "*" at row 1, columns 12..21; Enter ends it. Returns
// what was typed without trailing blanks, a to z turned into A to Z. Judges
// nothing; leaves the screen cleared apart from the prompt and the pointer
// hidden.
std::string AskPassword(ShellState& state);

// Where the echo of answer character p (1..10) stands: row 1, column p + 11.
inline constexpr std::int16_t kPasswordEchoColumnOffset = 11;
inline constexpr int kPasswordLength = 10;

}  // namespace kestran
