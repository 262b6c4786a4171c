#include "hosts/sdl/window_host.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>

#include "core/program.h"
#include "hosts/common/ending_signals.h"
#include "hosts/common/output_file.h"
#include "hosts/common/terminal_text.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/common/tape_recorder.h"
#include "hosts/sdl/stall_watch.h"
#include "hosts/sdl/video_driver.h"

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

common::RunResult RunWindowProgram(const WindowOptions& options, const std::function<void(ShellState&)>& program) {
  common::RunResult result;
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
  std::unique_ptr<common::TapeRecorder> recorder;
  if (options.recordPath) {
    // Only its owner may read what the user did (the commands launched).
    if (!tape.Open(*options.recordPath, common::OutputAccess::OwnerOnly)) {
      result.exitCode = 2;
      result.error = "cannot write the tape " + common::HostTextShown(tape.Failure(), 1024);
      return result;
    }
    // The recorded run starts on a tick that --clock can name, so that the
    // playback's clock reads the same at every step.
    const ClockStart start = ClockStartFor(machineOptions.date, machineOptions.ticksSinceMidnight);
    machineOptions.ticksSinceMidnight = start.ticks;
    recorder = std::make_unique<common::TapeRecorder>(tape.Stream());
    recorder->Header(options.commandTail, start.text);
  }
  common::OutputFile soundLog;
  if (options.soundLogPath && !soundLog.Open(*options.soundLogPath)) {
    result.exitCode = 2;
    result.error = "cannot write the sound log " + common::HostTextShown(soundLog.Failure(), 1024);
    return result;
  }

  pc::Machine machine(machineOptions);
  ShellState state;
  state.machine = &machine;
  state.comeBack = options.comeBack;
  // The recorded tape and the sound log are written whole once, also when
  // the display goes away under the run, or stops answering when an ending
  // signal comes (then from the stall watch's thread, while this one is held
  // in a call to the display).
  std::mutex keeping;
  SdlHost* running = nullptr;
  bool finished = false;
  auto finishHost = [&] {
    if (running != nullptr && !finished) running->Finish(machine);
    finished = true;
  };
  auto keepRecords = [&] {
    const std::lock_guard<std::mutex> lock(keeping);
    finishHost();
    for (common::OutputFile* output : {&tape, &soundLog}) {
      if (output->IsOpen()) output->Commit();
    }
  };
  // The run's wait for window events ends at once on an ending signal: SDL
  // takes an event pushed from another thread, while the host is whole.
  auto wakeRun = [&] {
    const std::lock_guard<std::mutex> lock(keeping);
    if (running == nullptr) return;
    SDL_Event wake = {};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  };
  StallWatch watch(wakeRun, keepRecords);
  {
    SdlHost host(options, recorder.get(), options.soundLogPath ? &soundLog.Stream() : nullptr);
    {
      const std::lock_guard<std::mutex> lock(keeping);
      running = &host;
    }
    host.OnDisplayLost(keepRecords);
    machine.AttachHost(&host);
    result = common::RunShellOnHost(machine, [&] { program(state); },
                                    [](const std::exception_ptr& stop, common::RunResult& stopped) {
                                      try {
                                        std::rethrow_exception(stop);
                                      } catch (const WindowClosed&) {
                                        stopped.windowClosed = true;
                                      } catch (const WindowFailed& failure) {
                                        stopped.exitCode = 2;
                                        stopped.windowFailed = true;
                                        // SDL's reason may quote what the environment named
                                        // (SDL_VIDEODRIVER, DISPLAY).
                                        stopped.error = "cannot open the window (" +
                                                        common::HostTextShown(failure.reason, 1024) +
                                                        "); where there is no display, run with --headless --tape FILE";
                                      } catch (...) {
                                        return false;
                                      }
                                      return true;
                                    });
    {
      const std::lock_guard<std::mutex> lock(keeping);
      finishHost();
      running = nullptr;
    }
    machine.AttachHost(nullptr);
  }
  SDL_Quit();
  // The recorded tape and the sound log are kept up to the end, also when a
  // signal or the window's close button ended the run.
  const std::lock_guard<std::mutex> lock(keeping);
  for (common::OutputFile* output : {&tape, &soundLog}) {
    if (!output->IsOpen() || output->Commit() || !result.error.empty()) continue;
    if (const int signalNumber = common::EndingSignal(); signalNumber != 0 && output->Interrupted()) {
      // A write that an ending signal broke into ends the run for the signal.
      result.signalNumber = signalNumber;
      result.exitCode = common::ExitStatusForSignal(signalNumber);
    } else if (result.signalNumber == 0) {
      result.exitCode = common::kOutputFailedExitCode;
      result.error = "cannot write " + common::HostTextShown(output->Failure(), 1024);
    }
  }
  if (!result.Stopped()) {
    result.launch = state.launch;
    result.comeBack = state.comeBack;
  }
  return result;
}

common::RunResult RunWindowHost(const WindowOptions& options) {
  const std::string tail = options.commandTail;
  const StartNotice notice = options.showNotice ? StartNotice::Show : StartNotice::Skip;
  return RunWindowProgram(options, [&tail, notice](ShellState& state) { RunKestran(state, tail, notice); });
}

}  // namespace kestran::sdl
