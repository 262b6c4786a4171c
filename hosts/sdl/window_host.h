#pragma once
// The window host: shows the virtual PC in an SDL2 window (or full screen, or
// on a bare console through SDL's KMS/DRM driver) and feeds it the keyboard,
// the mouse, sound and real time.
#include <functional>
#include <string>

#include "hosts/common/run_result.h"
#include "hosts/sdl/window_options.h"
#include "pc/machine.h"
#include "state/shell_state.h"

namespace kestran::sdl {

// The run's end; `error` is set where the host itself could not run (exit code 2).
common::RunResult RunWindowHost(const WindowOptions& options);

// Runs any piece of shell code in the window the same way (for tests).
common::RunResult RunWindowProgram(const WindowOptions& options, const std::function<void(ShellState&)>& program);

// The clock text for --clock that starts a headless run at the tick count
// nearest to ticksSinceMidnight, and that tick count.
struct ClockStart {
  std::string text;  // 'YYYY-MM-DD HH:MM:SS'
  std::uint32_t ticks = 0;
};
ClockStart ClockStartFor(const pc::DosDate& date, std::uint32_t ticksSinceMidnight);

}  // namespace kestran::sdl
