#include "hosts/headless/session.h"

#include <stdexcept>

#include "core/program.h"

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

common::RunResult Session::RunCode(const std::function<void(ShellState&)>& code) {
  common::RunResult result = common::RunShellOnHost(*machine_, [&] { code(*state_); },
                                [](const std::exception_ptr& stop, common::RunResult& stopped) {
                                  try {
                                    std::rethrow_exception(stop);
                                  } catch (const TapeRanOut& ranOut) {
                                    stopped.exitCode = common::kTapeRanOutExitCode;
                                    stopped.tapeRanOut = true;
                                    stopped.untakenStepLine = ranOut.untakenStepLine;
                                    return true;
                                  } catch (...) {
                                    return false;
                                  }
                                });
  result.launch = state_->launch;
  result.comeBack = state_->comeBack;
  return result;
}

common::RunResult Session::Run(std::string_view commandTail, StartNotice notice) {
  const std::string tail(commandTail);
  return RunCode([&tail, notice](ShellState& state) { RunKestran(state, tail, notice); });
}

}  // namespace kestran::headless
