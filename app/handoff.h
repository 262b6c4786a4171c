#pragma once
// Gives a launched icon's command to the host's command interpreter once the
// shell has ended.
#include <string>

#include "app/options.h"

namespace kestran::app {

enum class HandoffHost { Headless, Window };

// Returns the process exit code to use (exec does not return on success).
int HandOff(const std::string& commandCodePage437, HandoffMode mode, const std::string& file, HandoffHost host);

}  // namespace kestran::app
