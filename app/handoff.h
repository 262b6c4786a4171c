#pragma once
// Gives a launched icon's command to the host's command interpreter once the
// shell has ended.
#include <string>

#include "app/options.h"

namespace kestran::app {

enum class HandoffHost { Headless, Window };

// Returns the process exit code to use (exec does not return on success).
int HandOff(const std::string& commandCodePage437, HandoffMode mode, const std::string& file, HandoffHost host);

// The command as the host's shell gets it: characters below 32, which cannot
// be typed at a prompt, left out; code page 437 as UTF-8.
std::string HostCommand(const std::string& commandCodePage437);

}  // namespace kestran::app
