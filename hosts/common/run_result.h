#pragma once
// How a run of the shell on a host ended: one record from every host (the
// headless one, the window, the page) to the front end's hand-off, and the
// run that every host makes the same way.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "state/launch_state.h"

namespace kestran::pc {
class Machine;
}

namespace kestran::common {

struct RunResult {
  int exitCode = 0;
  // What the next reader of the keyboard receives: every key word left; the
  // characters of those keys up to the first carriage return, and whether
  // there was one.
  std::vector<std::uint16_t> keysLeft;
  std::string command;
  bool commandComplete = false;
  // What the shell left besides (ShellState's): a command from the menu's
  // command file (the keys then hold its key), and where a later start brings
  // the user back.
  LaunchState launch;
  ComeBackState comeBack;

  // Why the host stopped the run without the shell ending it; nothing is
  // handed over then.
  bool tapeRanOut = false;    // a headless tape ran out while the shell waited for input
  int untakenStepLine = 0;    // ... or the shell never took this step in an hour of virtual time
  bool windowClosed = false;  // the user closed the window
  int signalNumber = 0;       // SIGINT, SIGTERM or SIGHUP
  std::string error;          // the host could not run, or stopped for a fault of its own
  bool windowFailed = false;  // of those, the window could not be opened

  bool Stopped() const { return tapeRanOut || windowClosed || signalNumber != 0 || !error.empty(); }
  // The shell ended by itself with 0 and left a whole command: a launch.
  bool Launched() const { return !Stopped() && exitCode == 0 && commandComplete; }
};

// The exit code of a run whose tape ran out while the shell waited for input.
inline constexpr int kTapeRanOutExitCode = 3;

// Runs the program on the machine (its host attached) until the shell ends
// or the host stops it: an ending signal is every host's (exit code 128 + N);
// any other stop of the host's own goes to `sortStop`, which rethrows it and
// catches its host's kinds into the result (it returns false for a kind it
// does not know, which then counts as a fault of the host's).
using StopSorter = std::function<bool(const std::exception_ptr& stop, RunResult& result)>;
RunResult RunShellOnHost(pc::Machine& machine, const std::function<void()>& program, const StopSorter& sortStop = {});

}  // namespace kestran::common
