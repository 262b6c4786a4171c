#pragma once
// What a launched icon runs on the host: its command (the keys it left, or
// the entry of its menu's command file), the working directory, and a
// terminal window where it needs a terminal and kestran has none.
#include <string>
#include <string_view>
#include <vector>

#include "state/launch_state.h"

namespace kestran::app {

// The exit code when a launched icon's command cannot be run as its menu
// asks (its directory missing, no terminal to be found): nothing is run.
inline constexpr int kLaunchRefusedExitCode = 8;

struct HostLaunch {
  std::string command;    // UTF-8, for /bin/sh -c
  std::string directory;  // as the menu gives it; empty: kestran's own
  bool terminal = false;
};

// The launch of a shell's run: the command file's entry where the shell took
// one, else the keys' command (code page 437, as HostCommand turns it).
HostLaunch LaunchOf(const std::string& keysCommand, const LaunchState& launch);

// A text in single quotes for /bin/sh, each ' as '\''.
std::string ShellQuoted(std::string_view text);

// "~" and "~/..." with $HOME; any other directory as it stands.
std::string ExpandHome(const std::string& directory);

// The one line a shell runs for the launch (--handoff tty, print, file:):
// the command, or "(cd -- 'DIR' && COMMAND)" with a directory, so that the
// shell it is typed into stays where it is.
std::string LaunchLine(const HostLaunch& launch);

// Standard input and output are a terminal: a command that needs one can run here.
bool InTerminal();

// The program to start and where: /bin/sh -c COMMAND, or, for a command that
// needs a terminal where kestran has none, a terminal window running it
// ($TERMINAL, x-terminal-emulator, xterm: the first found) that waits for
// Enter when the command ends.
struct LaunchProgram {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string directory;          // empty: kestran's own
};
// False with the reason when the launch cannot be made as the menu asks (a
// directory that is not there, no terminal to be found); nothing is run then.
bool PlanLaunch(const HostLaunch& launch, bool inTerminal, LaunchProgram& program, std::string& problem);

// A problem as the desktop's status bar shows it: code page 437, each
// character it lacks as "?".
std::string ShownOnTheDesktop(std::string_view utf8);

// The script the terminal window runs: the command ($1), then a prompt that
// keeps the window until Enter, so that its output can be read.
inline constexpr std::string_view kTerminalScript =
    "/bin/sh -c \"$1\"; status=$?; printf '\\n%s' 'Press Enter to close this window. '; read -r answer; "
    "exit \"$status\"";

}  // namespace kestran::app
