#pragma once
// An in-process Kestran: the virtual PC, the headless host playing a tape and
// the shell's state, for the headless front end, the tests and benchmarks.
//
//   headless::Session session({.tape = "key Enter\nshot desktop"});
//   SessionResult result = session.Run("MAIN /SECRET");   // exit code, hand-off
//   session.Machine() / session.State() / session.Host()  // video memory, ring, lines
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "hosts/headless/headless_host.h"
#include "pc/machine.h"
#include "state/shell_state.h"

namespace kestran::headless {

struct SessionOptions {
  std::string tape;  // the tape's text
  pc::MachineOptions machine{};
  HeadlessOptions host{};
};

struct SessionResult {
  int exitCode = 0;
  bool tapeRanOut = false;
  // The tape's line of the step the shell never took while it waited on the
  // clock alone for an hour; 0 when the tape itself ran out.
  int untakenStepLine = 0;
  int signalNumber = 0;  // SIGINT, SIGTERM or SIGHUP ended the run
  // What the next reader of the keyboard receives: every key word left.
  std::vector<std::uint16_t> keysLeft;
  // The characters of those keys up to the first carriage return, and whether there was one.
  std::string command;
  bool commandComplete = false;
  // A command from the menu's command file (the keys then hold its key), and
  // where a later start brings the user back (state.launch, state.comeBack).
  LaunchState launch;
  ComeBackState comeBack;
};

// The exit code of a run whose tape ran out while the shell waited for input.
inline constexpr int kTapeRanOutExitCode = 3;

class Session {
 public:
  // Throws std::invalid_argument with "line N: reason" for a bad tape.
  explicit Session(SessionOptions options);

  pc::Machine& Machine() { return *machine_; }
  ShellState& State() { return *state_; }
  HeadlessHost& Host() { return *host_; }
  // On a machine without a mouse driver the tape's mouse steps are taken out
  // when it is read (the shell would never take them, holding the tape
  // still): the line of the first, 0 when there was none.
  int SkippedMouseStepLine() const { return skippedMouseStepLine_; }

  // Runs the program with this command tail until it ends or the tape runs out.
  SessionResult Run(std::string_view commandTail, StartNotice notice = StartNotice::Show);
  // Runs any piece of shell code the same way (for tests of single procedures).
  SessionResult RunCode(const std::function<void(ShellState&)>& code);

 private:
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<ShellState> state_;
  std::unique_ptr<HeadlessHost> host_;
  int skippedMouseStepLine_ = 0;
};

}  // namespace kestran::headless
