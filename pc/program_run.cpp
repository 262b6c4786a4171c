/*
 * Runs a program callback, records in a ProgramEnd whether it returned or threw, then takes the
 * keys left and reads a command from them.
 */
#include "pc/program_run.h"

#include "pc/machine.h"

namespace kestran::pc {

std::string CommandFromKeys(const std::vector<std::uint16_t>& keys, bool& complete) {
  std::string command;
  // Stays false when no carriage return comes, though the characters gathered are still returned.
  complete = false;
  for (std::uint16_t word : keys) {
    // As the command interpreter reads them: grey keys stored with E0h come with no character.
    const auto character = static_cast<char>(StandardKeyWord(word) & 0xFF);
    if (character == '\r') {
      complete = true;
      break;
    }
    if (character != 0) command.push_back(character);
  }
  return command;
}

ProgramEnd RunProgram(Machine& machine, const std::function<void()>& program) {
  ProgramEnd end;
  try {
    program();
  } catch (const ProgramTerminated& ended) {
    end.exited = true;
    end.exitCode = ended.exitCode;
  } catch (...) {
    // Kept rather than rethrown, so the steps below run for this ending too; a plain return leaves
    // this null and exited false.
    end.hostStop = std::current_exception();
  }
  machine.Video().FlushTextLine();
  end.keysLeft = machine.Keyboard().TakeAllKeys();
  // Keys after the carriage return stay in keysLeft only.
  end.command = CommandFromKeys(end.keysLeft, end.commandComplete);
  return end;
}

}  // namespace kestran::pc
