#pragma once
// What both front ends (headless and window) share: the checks of the host
// options, the machine's settings and the DOS command tail. What a start came
// to is the hosts' one record, common::RunResult.
#include <string>

#include "app/options.h"
#include "hosts/common/run_result.h"
#include "pc/machine.h"

namespace kestran::app {

// Whether the path is a directory; else false with the reason.
bool IsDirectory(const std::string& path, std::string& reason);
// Every --drive names a directory; else false with the reason.
bool CheckDrives(const HostOptions& options, std::string& reason);

// The machine's settings: display, mouse, drives, clock.
pc::MachineOptions MachineSettings(const HostOptions& options);
// The command tail the virtual DOS passes to the shell, with the password
// from the one place it is given (AddPassword). Returns false with a reason
// when a host path names no DOS file or the password cannot be used.
bool BuildCommandTail(const HostOptions& options, std::string& tail, std::string& reason);

}  // namespace kestran::app
