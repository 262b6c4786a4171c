/*
 * Runs the program and folds its ending into one RunResult: the exit code, keys and command are
 * copied first, then a host stop is sorted by the type of its exception.
 */
#include "hosts/common/run_result.h"

#include <exception>

#include "hosts/common/ending_signals.h"
#include "pc/program_run.h"

namespace kestran::common {

RunResult RunShellOnHost(pc::Machine& machine, const std::function<void()>& program, const StopSorter& sortStop) {
  const pc::ProgramEnd end = pc::RunProgram(machine, program);
  RunResult result;
  result.exitCode = end.exitCode;
  result.keysLeft = end.keysLeft;
  result.command = end.command;
  result.commandComplete = end.commandComplete;
  if (!end.hostStop) return result;
  try {
    std::rethrow_exception(end.hostStop);
  } catch (const EndedBySignal& ended) {
    result.signalNumber = ended.signalNumber;
    result.exitCode = ExitStatusForSignal(ended.signalNumber);
  } catch (...) {
    // With no sorter, or one that returns false, the error text set here is what makes Stopped()
    // true.
    if (!sortStop || !sortStop(std::current_exception(), result)) {
      result.exitCode = 2;
      result.error = "the host stopped the run for a reason of its own";
    }
  }
  return result;
}

}  // namespace kestran::common
