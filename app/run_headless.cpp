#include "app/run_headless.h"

#include <unistd.h>

#include <iostream>

#include "app/handoff.h"
#include "app/input_files.h"
#include "hosts/common/ending_signals.h"
#include "hosts/common/output_file.h"
#include "hosts/common/terminal_text.h"
#include "hosts/headless/session.h"

namespace kestran::app {

common::RunResult StartHeadless(const HostOptions& options, const std::string& tapePath, StartNotice notice,
                                const ComeBackState& back) {
  // A start that cannot be made: exit code 2 and the reason. A step that
  // failed because an ending signal broke into a blocking call (a tape or a
  // sound log that is a FIFO, with --loop's later starts): the run ends for
  // the signal, without the failure's message.
  auto fail = [](const std::string& message) {
    common::RunResult failed;
    if (const int signalNumber = common::EndingSignal(); signalNumber != 0) {
      failed.signalNumber = signalNumber;
      failed.exitCode = common::ExitStatusForSignal(signalNumber);
    } else {
      failed.exitCode = 2;
      failed.error = message;
      std::cerr << "kestran: " << message << "\n";
    }
    return failed;
  };
  std::string tapeText;
  std::string why;
  if (!ReadBoundedFile(tapePath, kTapeSizeLimit, tapeText, why)) {
    return fail("cannot read the tape " + common::HostTextShown(tapePath) + ": " + why + " (see kestran --help)");
  }
  if (!IsDirectory(options.shotsDirectory, why)) {
    return fail("--shots " + common::HostTextShown(options.shotsDirectory) + ": " + why + " (see kestran --help)");
  }
  std::string reason;
  if (!CheckDrives(options, reason)) return fail(reason);
  std::string tail;
  if (!BuildCommandTail(options, tail, reason)) return fail(reason);
  // With --loop each start writes the sound log anew.
  common::OutputFile soundLog;
  if (options.soundLogPath && !soundLog.Open(*options.soundLogPath)) {
    return fail("cannot write the sound log " + common::HostTextShown(soundLog.Failure(), 1024));
  }

  headless::SessionOptions settings;
  settings.tape = std::move(tapeText);
  settings.machine = MachineSettings(options);
  settings.host.shotsDirectory = options.shotsDirectory;
  // --handoff print keeps standard output for the command alone, as the
  // window host does: the text screen goes to standard error.
  const bool outputForCommand = options.handoff == HandoffMode::Print;
  settings.host.textOutput = outputForCommand ? &std::cerr : &std::cout;
  settings.host.errors = &std::cerr;
  // A fatal message reaches standard error too where standard output is not
  // a terminal (a supervisor's log, or a pipe that takes the command alone);
  // one the text screen already wrote there is not written twice.
  if (isatty(STDOUT_FILENO) == 0 || outputForCommand) settings.host.fatalMessages = &std::cerr;
  settings.host.soundLog = options.soundLogPath ? &soundLog.Stream() : nullptr;
  std::optional<headless::Session> session;
  try {
    session.emplace(std::move(settings));
  } catch (const std::invalid_argument& bad) {
    return fail("tape " + common::HostTextShown(tapePath) + ": " + bad.what());
  }
  if (const int line = session->SkippedMouseStepLine(); line != 0) {
    std::cerr << "kestran: tape " << common::HostTextShown(tapePath) << " line " << line
              << ": the machine has no mouse (--no-mouse), so this and every later mouse step is skipped\n";
  }
  common::CatchEndingSignals();
  session->State().comeBack = back;
  common::RunResult result = session->Run(tail, notice);
  // What was logged up to the end is kept, also when a signal ended the run.
  // A write that an ending signal broke into (a FIFO read slowly) ends the
  // run for the signal.
  if (options.soundLogPath && !soundLog.Commit()) {
    if (const int signalNumber = common::EndingSignal(); signalNumber != 0 && soundLog.Interrupted()) {
      result.signalNumber = signalNumber;
      result.exitCode = common::ExitStatusForSignal(signalNumber);
      return result;
    }
    result.error = "cannot write the sound log " + common::HostTextShown(soundLog.Failure(), 1024);
    std::cerr << "kestran: " << result.error << "\n";
    result.exitCode = common::kOutputFailedExitCode;
    return result;
  }
  if (result.signalNumber != 0) return result;
  if (session->Host().ShotFailed()) {
    result.error = "a shot could not be written";
    result.exitCode = common::kOutputFailedExitCode;
    return result;
  }
  if (result.untakenStepLine != 0) {
    std::cerr << "kestran: tape " << common::HostTextShown(tapePath) << " line " << result.untakenStepLine
              << ": the shell never took this step in an hour of virtual time\n";
  } else if (result.tapeRanOut) {
    std::cerr << "kestran: the tape ran out while the shell waits for input\n";
  } else if (!result.error.empty()) {
    std::cerr << "kestran: " << result.error << "\n";
  }
  return result;
}

int RunHeadless(const HostOptions& options) {
  const common::RunResult result = StartHeadless(options, *options.tapePath, StartNotice::Show);
  if (result.Launched()) {
    return HandOff(LaunchOf(result.command, result.launch), options.handoff, options.handoffFile,
                   HandoffHost::Headless);
  }
  return result.exitCode;
}

}  // namespace kestran::app
