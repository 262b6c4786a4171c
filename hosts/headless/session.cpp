#include "hosts/headless/session.h"

#include <stdexcept>

#include "core/program.h"
#include "hosts/headless/ending_signals.h"

namespace kestran::headless {

std::string CommandFromKeys(const std::vector<std::uint16_t>& keys, bool& complete) {
  std::string command;
  complete = false;
  for (std::uint16_t word : keys) {
    // As the command interpreter reads them: grey keys stored with E0h come with no character.
    const auto character = static_cast<char>(pc::StandardKeyWord(word) & 0xFF);
    if (character == '\r') {
      complete = true;
      break;
    }
    if (character != 0) command.push_back(character);
  }
  return command;
}

Session::Session(SessionOptions options) {
  TapeError error;
  auto tape = ParseTape(options.tape, error);
  if (!tape) throw std::invalid_argument("line " + std::to_string(error.line) + ": " + error.message);
  machine_ = std::make_unique<pc::Machine>(options.machine);
  state_ = std::make_unique<ShellState>();
  state_->machine = machine_.get();
  host_ = std::make_unique<HeadlessHost>(std::move(*tape), options.host);
  machine_->AttachHost(host_.get());
}

SessionResult Session::RunCode(const std::function<void(ShellState&)>& code) {
  SessionResult result;
  try {
    code(*state_);
  } catch (const pc::ProgramTerminated& ended) {
    result.exitCode = ended.exitCode;
  } catch (const TapeRanOut&) {
    result.exitCode = kTapeRanOutExitCode;
    result.tapeRanOut = true;
  } catch (const EndedBySignal& ended) {
    result.signalNumber = ended.signalNumber;
  }
  machine_->Video().FlushTextLine();
  result.keysLeft = machine_->Keyboard().TakeAllKeys();
  result.command = CommandFromKeys(result.keysLeft, result.commandComplete);
  return result;
}

SessionResult Session::Run(std::string_view commandTail) {
  const std::string tail(commandTail);
  return RunCode([&tail](ShellState& state) { RunKestran(state, tail); });
}

}  // namespace kestran::headless
