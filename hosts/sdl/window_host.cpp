#include "hosts/sdl/window_host.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>

#include "core/program.h"
#include "hosts/common/ending_signals.h"
#include "hosts/common/output_file.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/tape_recorder.h"
#include "hosts/sdl/video_driver.h"
#include "pc/program_run.h"

namespace kestran::sdl {

ClockStart ClockStartFor(const pc::DosDate& date, std::uint32_t ticksSinceMidnight) {
  // The second that tick count belongs to, whether it was the first tick of
  // that second (as --clock gives) or the last one before it (as "now" gives).
  const double exact = static_cast<double>(ticksSinceMidnight) * 86400.0 / pc::kTicksPerDay;
  auto seconds = static_cast<std::uint64_t>(std::llround(exact));
  if (seconds >= 86400) seconds = 86399;
  ClockStart start;
  // --clock starts at the first tick at or after the second.
  start.ticks = static_cast<std::uint32_t>((seconds * pc::kTicksPerDay + 86399u) / 86400u);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", static_cast<unsigned>(date.year),
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.day),
                static_cast<unsigned>(seconds / 3600), static_cast<unsigned>(seconds / 60 % 60),
                static_cast<unsigned>(seconds % 60));
  start.text = text;
  return start;
}

WindowResult RunWindowProgram(const WindowOptions& options, const std::function<void(ShellState&)>& program) {
  WindowResult result;
  const DriverChoice driver = PrepareVideoDriver();
  if (!driver.noDisplay.empty()) {
    result.exitCode = 2;
    result.error = driver.noDisplay;
    return result;
  }
  if (!driver.warning.empty()) {
    std::fputs(("kestran: " + driver.warning + "\n").c_str(), stderr);
    std::fflush(stderr);
  }
  pc::MachineOptions machineOptions = options.machine;

  common::OutputFile tape;
  std::unique_ptr<TapeRecorder> recorder;
  if (options.recordPath) {
    // Only its owner may read what the user did (the commands launched).
    if (!tape.Open(*options.recordPath, common::OutputAccess::OwnerOnly)) {
      result.exitCode = 2;
      result.error = "cannot write the tape " + tape.Failure();
      return result;
    }
    // The recorded run starts on a tick that --clock can name, so that the
    // playback's clock reads the same at every step.
    const ClockStart start = ClockStartFor(machineOptions.date, machineOptions.ticksSinceMidnight);
    machineOptions.ticksSinceMidnight = start.ticks;
    recorder = std::make_unique<TapeRecorder>(tape.Stream());
    recorder->Header(options.commandTail, start.text);
  }
  common::OutputFile soundLog;
  if (options.soundLogPath && !soundLog.Open(*options.soundLogPath)) {
    result.exitCode = 2;
    result.error = "cannot write the sound log " + soundLog.Failure();
    return result;
  }

  pc::Machine machine(machineOptions);
  pc::ProgramEnd end;
  ShellState state;
  state.machine = &machine;
  state.comeBack = options.comeBack;
  {
    SdlHost host(options, recorder.get(), options.soundLogPath ? &soundLog.Stream() : nullptr);
    // The recorded tape and the sound log are written whole also when the
    // display goes away under the run.
    host.OnDisplayLost([&] {
      host.Finish(machine);
      for (common::OutputFile* output : {&tape, &soundLog}) {
        if (output->IsOpen()) output->Commit();
      }
    });
    machine.AttachHost(&host);
    end = pc::RunProgram(machine, [&] { program(state); });
    result.exitCode = end.exitCode;
    if (end.hostStop) {
      try {
        std::rethrow_exception(end.hostStop);
      } catch (const WindowClosed&) {
        result.windowClosed = true;
      } catch (const common::EndedBySignal& ended) {
        result.signalNumber = ended.signalNumber;
        result.exitCode = common::ExitStatusForSignal(ended.signalNumber);
      } catch (const WindowFailed& failure) {
        result.exitCode = 2;
        result.error = "cannot open the window (" + failure.reason +
                       "); where there is no display, run with --headless --tape FILE";
      }
    }
    host.Finish(machine);
    machine.AttachHost(nullptr);
  }
  SDL_Quit();
  // The recorded tape and the sound log are kept up to the end, also when a
  // signal or the window's close button ended the run.
  for (common::OutputFile* output : {&tape, &soundLog}) {
    if (output->IsOpen() && !output->Commit() && result.error.empty()) {
      result.exitCode = common::kOutputFailedExitCode;
      result.error = "cannot write " + output->Failure();
    }
  }
  if (!result.windowClosed && result.signalNumber == 0 && result.error.empty()) {
    result.command = end.command;
    result.commandComplete = end.commandComplete;
    result.launch = state.launch;
    result.comeBack = state.comeBack;
  }
  return result;
}

WindowResult RunWindowHost(const WindowOptions& options) {
  const std::string tail = options.commandTail;
  const StartNotice notice = options.showNotice ? StartNotice::Show : StartNotice::Skip;
  return RunWindowProgram(options, [&tail, notice](ShellState& state) { RunKestran(state, tail, notice); });
}

}  // namespace kestran::sdl
