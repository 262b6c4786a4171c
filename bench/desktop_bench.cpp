// The desktop's costs: drawing a full page of icons (one record read per
// slot), the last page of the largest menu, and checking a menu file of one
// page against one of 32,471 icons (only the directory entry is read).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_menus.h"
#include "desktop/desktop_drawing.h"
#include "desktop/menu_file.h"
#include "pc/machine.h"
#include "platform/screen.h"

namespace {

using namespace kestran;

// C: holds ONE.MNU (56 icons) and HUGE.MNU (32,472 records, the last page's written).
struct MenuDesktop {
  MenuDesktop() {
    bench::WriteBenchMenu(directory.File("ONE.MNU"), 56, 1, 56);
    bench::WriteBenchMenu(directory.File("HUGE.MNU"), 32472, 32425, 32472);

    state.machine = &machine;
    machine.DosServices().MapDrive('C', directory.Path().string());
    SetScreenMode(state, ScreenMode::Graphics);
    ResetHotSpots(state);
  }
  void Open(const char* menuPath) {
    state.menuPath = menuPath;
    ValidateMenuFile(state);
  }
  bench::BenchDirectory directory;
  pc::Machine machine;
  ShellState state;
};

void BM_DrawPageFullPage(benchmark::State& s) {
  MenuDesktop desktop;
  desktop.Open("C:\\ONE.MNU");
  for (auto _ : s) DrawPage(desktop.state);
}
BENCHMARK(BM_DrawPageFullPage)->Unit(benchmark::kMicrosecond);

void BM_DrawPageLastPageOfLargestMenu(benchmark::State& s) {
  MenuDesktop desktop;
  desktop.Open("C:\\HUGE.MNU");
  desktop.state.currentPage = desktop.state.pageCount;
  for (auto _ : s) DrawPage(desktop.state);
}
BENCHMARK(BM_DrawPageLastPageOfLargestMenu)->Unit(benchmark::kMicrosecond);

void BM_ValidateMenuFileOnePage(benchmark::State& s) {
  MenuDesktop desktop;
  desktop.state.menuPath = "C:\\ONE.MNU";
  for (auto _ : s) ValidateMenuFile(desktop.state);
}
BENCHMARK(BM_ValidateMenuFileOnePage)->Unit(benchmark::kMicrosecond);

void BM_ValidateMenuFileLargest(benchmark::State& s) {
  MenuDesktop desktop;
  desktop.state.menuPath = "C:\\HUGE.MNU";
  for (auto _ : s) ValidateMenuFile(desktop.state);
}
BENCHMARK(BM_ValidateMenuFileLargest)->Unit(benchmark::kMicrosecond);

}  // namespace
