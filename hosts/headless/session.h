#pragma once
// An in-process Kestran: the virtual PC, the headless host playing a tape and
// the shell's state, for the headless front end, the tests and benchmarks.
//
//   headless::Session session({.tape = "key Enter\nshot desktop"});
//   common::RunResult result = session.Run("MAIN /SECRET");   // exit code, hand-off
//   session.Machine() / session.State() / session.Host()  // video memory, ring, lines
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "hosts/common/run_result.h"
#include "hosts/headless/headless_host.h"
#include "pc/machine.h"
#include "state/shell_state.h"

namespace kestran::headless {

struct SessionOptions {
  std::string tape;  // the tape's text
  pc::MachineOptions machine{};
  HeadlessOptions host{};
};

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
  common::RunResult Run(std::string_view commandTail, StartNotice notice = StartNotice::Show);
  // Runs any piece of shell code the same way (for tests of single procedures).
  common::RunResult RunCode(const std::function<void(ShellState&)>& code);

 private:
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<ShellState> state_;
  std::unique_ptr<HeadlessHost> host_;
  int skippedMouseStepLine_ = 0;
};

}  // namespace kestran::headless
