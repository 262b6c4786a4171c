#pragma once
// The headless front end: plays the tape, writes shots, prints text output.
#include <string>

#include "app/options.h"
#include "core/program.h"
#include "pc/machine.h"

namespace kestran::app {

// What one start of the shell came to.
struct StartOutcome {
  int exitCode = 0;
  std::string command;  // what a launched icon handed over, up to its carriage return
  bool commandComplete = false;
  // The run stopped without the shell ending it (a tape that ran out, a
  // closed window, a host that could not run): nothing is handed over.
  bool stopped = false;
  // A command from the menu's command file, and the way back (ShellState's).
  LaunchState launch;
  ComeBackState comeBack;
};

// One headless start with this tape; the notice is shown or skipped.
// `back`: --loop's way back (enabled, startAt); none for a single run.
StartOutcome StartHeadless(const HostOptions& options, const std::string& tapePath, StartNotice notice,
                           const ComeBackState& back = {});

// A headless run and the hand-off of a launched command.
int RunHeadless(const HostOptions& options);

// Whether the path is a directory; else false with the reason.
bool IsDirectory(const std::string& path, std::string& reason);
// Every --drive names a directory; else false with the reason.
bool CheckDrives(const HostOptions& options, std::string& reason);

// What both hosts share: the machine's settings and the DOS command tail.
pc::MachineOptions MachineSettings(const HostOptions& options);
// The command tail the virtual DOS passes to the shell, with the password
// from the one place it is given (AddPassword). Returns false with a reason
// when a host path names no DOS file or the password cannot be used.
bool BuildCommandTail(const HostOptions& options, std::string& tail, std::string& reason);

}  // namespace kestran::app
