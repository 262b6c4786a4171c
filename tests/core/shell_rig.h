#pragma once
// Runs the whole shell headless on a tape, with drive C: mapped to a fresh
// temporary directory that the test fills with menu files.
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/program.h"
#include "fixtures/menu_files.h"
#include "hosts/headless/session.h"

namespace kestran::testing {

class ShellRig {
 public:
  // The virtual clock starts on Friday 20 December 2024 at 10:00:00 unless set.
  std::string clock = "2024-12-20 10:00:00";
  // When set, the tick count the clock starts at (the date still comes from `clock`).
  std::optional<std::uint32_t> startTicks;
  pc::MachineOptions machine;
  TemporaryDirectory directory;

  ShellRig() { machine.drives = {pc::DriveMapping{'C', directory.Path().string()}}; }

  // When set, runs on the shell's state just before the program starts (a
  // wallpaper tile put in place, for instance).
  std::function<void(ShellState&)> beforeStart;
  // When set, runs each time the shell gives its time slice away, before time passes.
  std::function<void(pc::Machine&)> onIdle;
  // When set, runs at each image put.
  std::function<void(pc::Machine&)> onImagePut;

  headless::SessionResult Run(const std::string& commandTail, const std::string& tape) {
    pc::DosDate date;
    std::uint32_t ticks = 0;
    app::ParseClock(clock, date, ticks);
    machine.date = date;
    machine.ticksSinceMidnight = startTicks ? *startTicks : ticks;
    headless::SessionOptions options;
    options.tape = tape;
    options.machine = machine;
    options.host.textOutput = &text;
    options.host.soundLog = &sounds;
    options.host.shotsDirectory = directory.Path().string();
    options.host.onIdle = onIdle;
    options.host.onImagePut = onImagePut;
    session = std::make_unique<headless::Session>(options);
    if (!beforeStart) return session->Run(commandTail);
    return session->RunCode([&](ShellState& state) {
      beforeStart(state);
      RunKestran(state, commandTail);
    });
  }

  const std::vector<std::string>& Lines() const { return session->Host().TextLines(); }
  ShellState& State() { return session->State(); }
  pc::Machine& Machine() { return session->Machine(); }

  std::ostringstream text;
  std::ostringstream sounds;
  std::unique_ptr<headless::Session> session;
};

}  // namespace kestran::testing
