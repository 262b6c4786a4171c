#pragma once
// The headless front end: plays the tape, writes shots, prints text output.
#include <string>

#include "app/options.h"
#include "pc/machine.h"

namespace kestran::app {

int RunHeadless(const HostOptions& options);

// Every --drive names a directory; else false with the reason.
bool CheckDrives(const HostOptions& options, std::string& reason);

// What both hosts share: the machine's settings and the DOS command tail.
pc::MachineOptions MachineSettings(const HostOptions& options);
// The command tail the virtual DOS passes to the shell; a password from
// --password-file or KESTRAN_PASSWORD is added when the words name none.
// Returns false with a reason when a password file cannot be read.
bool BuildCommandTail(const HostOptions& options, std::string& tail, std::string& reason);

}  // namespace kestran::app
