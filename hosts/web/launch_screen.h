#pragma once
// What a launch does in a page: there is no command interpreter, so the
// command the shell handed over is shown on the text screen as the shell
// left it, typed at a DOS prompt, with a line saying that the page cannot
// run it and that a key brings the desktop back.
#include <string>
#include <string_view>

#include "state/launch_state.h"

namespace kestran::pc {
class Machine;
}

namespace kestran::web {

inline constexpr std::string_view kCannotRunLine =
    "A web page cannot run DOS commands. Press a key to go back to the desktop.";

// Writes the prompt with the command, and the line below it, at the text
// cursor's row (the last rows if it is too low), in light grey on black.
void ShowLaunchedCommand(pc::Machine& machine, const std::string& command);

// The command to show for a launch: the keys' (code page 437), or the one
// the menu's command file gave (UTF-8, each character code page 437 lacks
// as "?"), as much of it as the screen's rows hold.
std::string LaunchedCommandText(const std::string& keysCommand, const LaunchState& launch);

inline constexpr std::string_view kEndedLine = "Kestran has ended. Press a key to start it again.";

// The shell ended without a command (EXIT, or a message of its own, which
// stays): a line below the cursor's row says how to start it again.
void ShowEnded(pc::Machine& machine);

}  // namespace kestran::web
