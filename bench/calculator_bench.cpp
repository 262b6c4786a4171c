// The calculator's cost: one opening with its window, shadow and 22 click
// areas, five key presses (1 2 + 3 =), each refreshing the display, and Esc.
#include <benchmark/benchmark.h>

#include <array>

#include "accessories/calculator.h"
#include "pc/machine.h"
#include "platform/screen.h"

namespace {

using namespace kestran;

constexpr std::array<KeyCode, 6> kKeys = {'1', '2', '+', '3', '=', keys::kEsc};
std::size_t nextKey = 0;

// Each wait takes the next key of the script at once.
void TakeNextKey(ShellState& state) {
  state.clickButton = 0;
  state.slotId = 0;
  state.keyCode = kKeys[nextKey++ % kKeys.size()];
}

void BM_CalculatorOpenFiveKeysAndClose(benchmark::State& s) {
  pc::Machine machine;
  ShellState state;
  state.machine = &machine;
  SetScreenMode(state, ScreenMode::Graphics);
  state.waitForInput = TakeNextKey;
  for (auto _ : s) {
    nextKey = 0;
    RunCalculator(state);
  }
  if (state.calc.calcEntry != 1500) s.SkipWithError("the keys did not reach the calculator");
}
BENCHMARK(BM_CalculatorOpenFiveKeysAndClose)->Unit(benchmark::kMicrosecond);

}  // namespace
