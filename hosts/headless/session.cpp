#include "hosts/headless/session.h"

#include <stdexcept>

#include "core/program.h"
#include "pc/program_run.h"
#include "hosts/common/ending_signals.h"

namespace kestran::headless {

Session::Session(SessionOptions options) {
  common::TapeError error;
  auto tape = common::ParseTape(options.tape, error);
  if (!tape) throw std::invalid_argument("line " + std::to_string(error.line) + ": " + error.message);
  // Without a driver the shell never looks at the mouse where it waits on the
  // clock (the screen saver), so a mouse step would never be taken there and
  // every step after it would wait for ever.
  if (!options.machine.mouseDriver) skippedMouseStepLine_ = common::RemoveMouseSteps(*tape);
  machine_ = std::make_unique<pc::Machine>(options.machine);
  state_ = std::make_unique<ShellState>();
  state_->machine = machine_.get();
  host_ = std::make_unique<HeadlessHost>(std::move(*tape), options.host);
  machine_->AttachHost(host_.get());
}

SessionResult Session::RunCode(const std::function<void(ShellState&)>& code) {
  const pc::ProgramEnd end = pc::RunProgram(*machine_, [&] { code(*state_); });
  SessionResult result;
  result.exitCode = end.exitCode;
  if (end.hostStop) {
    try {
      std::rethrow_exception(end.hostStop);
    } catch (const TapeRanOut& ranOut) {
      result.exitCode = kTapeRanOutExitCode;
      result.tapeRanOut = true;
      result.untakenStepLine = ranOut.untakenStepLine;
    } catch (const common::EndedBySignal& ended) {
      result.signalNumber = ended.signalNumber;
    }
  }
  result.keysLeft = end.keysLeft;
  result.command = end.command;
  result.commandComplete = end.commandComplete;
  result.launch = state_->launch;
  result.comeBack = state_->comeBack;
  return result;
}

SessionResult Session::Run(std::string_view commandTail, StartNotice notice) {
  const std::string tail(commandTail);
  return RunCode([&tail, notice](ShellState& state) { RunKestran(state, tail, notice); });
}

}  // namespace kestran::headless
