#pragma once
// Gives a launched icon's command to the host's command interpreter once the
// shell has ended.
#include <string>

#include "app/launch_plan.h"
#include "app/options.h"

namespace kestran::app {

enum class HandoffHost { Headless, Window };

// The exit code when an explicitly asked hand-off cannot be made as asked
// (--handoff tty without a terminal, or where the kernel refuses TIOCSTI):
// the command is not run in another way.
inline constexpr int kHandoffRefusedExitCode = 7;

// Returns the process exit code to use (exec does not return on success):
// 4 when the command file of file:PATH cannot be written, 7 when tty cannot
// be honoured.
// tty, print and file: hand over the launch's one line (LaunchLine); exec
// runs it in its directory, in a terminal window where it needs a terminal
// and kestran has none. 8 when the launch cannot be made as its menu asks
// (kLaunchRefusedExitCode: its directory missing, no terminal found).
int HandOff(const HostLaunch& launch, HandoffMode mode, const std::string& file, HandoffHost host);

// Before a run with file:PATH: an older command file is removed, so that
// only a run that launches a command leaves one. A device or a pipe at PATH
// is left alone. False with the reason when it cannot be removed.
bool RemoveOldCommandFile(const std::string& file, std::string& reason);

// The command as the host's shell gets it: characters below 32, which cannot
// be typed at a prompt, left out; code page 437 as UTF-8.
std::string HostCommand(const std::string& commandCodePage437);

}  // namespace kestran::app
