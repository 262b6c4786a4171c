// The calendar's cost per key press: one month drawn again (the heading and
// the day grid, about 50 cells through FastPrint).
#include <benchmark/benchmark.h>

#include "accessories/calendar.h"
#include "pc/machine.h"
#include "platform/screen.h"

namespace {

using namespace kestran;

void BM_DrawCalendarMonth(benchmark::State& s) {
  pc::Machine machine;
  ShellState state;
  state.machine = &machine;
  SetScreenMode(state, ScreenMode::Graphics);
  state.calendar.calendarYear = 2024;
  state.calendar.calendarTodayDay = 20;
  std::int16_t month = 0;
  for (auto _ : s) {
    state.calendar.calendarMonth = static_cast<std::int16_t>(month % 12 + 1);
    DrawCalendarMonth(state);
    ++month;
  }
}
BENCHMARK(BM_DrawCalendarMonth)->Unit(benchmark::kMicrosecond);

}  // namespace
