#pragma once
// A run of the shell on the page: the virtual PC with the page's drive as
// C:, the web host, the shell; what ended it (a launch and its command, the
// page asking to start again on other files, EXIT).
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "core/program.h"
#include "hosts/web/page.h"
#include "hosts/web/page_settings.h"
#include "hosts/web/web_host.h"

namespace kestran::web {

struct RunSettings {
  std::string driveDirectory = "/drive";  // drive C: in the page's file system
  std::string menu = "C:\\MAIN";          // the command tail's menu
  StartClock clock;
  bool fast = false;
  std::ostream* recording = nullptr;
  // Where the desktop opens (ShellState::comeBack.startAt): after a launch,
  // the launched icon's menu, page and icon, as --loop comes back.
  ReturnPoint startAt;
};

struct RunOutcome {
  int exitCode = 0;
  bool launched = false;  // a command was handed over (in `command`)
  std::string command;
  ReturnPoint returnTo;  // where the launch was made (ShellState::comeBack.returnTo)
  std::optional<RestartAsked> restart;  // the page asked for another start
  bool hostFailed = false;              // the run stopped for a reason of the host's own (a fault)
};

// Runs the shell once, until it ends or the page asks for another start. A
// launched command is shown as the page shows launches (launch_screen.h),
// and the run returns once a key has been pressed there.
RunOutcome RunOnPage(Page& page, const RunSettings& settings, StartNotice notice);

}  // namespace kestran::web
