// The wallpaper's costs: laying each of the ten patterns (280 tile puts) over
// the desktop area, and a whole page drawn over a wallpaper.
#include <benchmark/benchmark.h>

#include "desktop/desktop_drawing.h"
#include "desktop/menu_file.h"
#include "desktop/wallpaper_patterns.h"
#include "fixtures/menu_files.h"
#include "pc/machine.h"
#include "platform/screen.h"

namespace {

using namespace kestran;

struct WallpaperDesktop {
  WallpaperDesktop() {
    testing::WriteNumberedMenu(directory.File("ONE.MNU"), 56);
    state.machine = &machine;
    machine.DosServices().MapDrive('C', directory.Path().string());
    SetScreenMode(state, ScreenMode::Graphics);
    ResetHotSpots(state);
    state.wallpaperTile = testing::NumberedImage(5);
  }
  testing::TemporaryDirectory directory;
  pc::Machine machine;
  ShellState state;
};

void BM_LayWallpaperPattern(benchmark::State& s) {
  WallpaperDesktop desktop;
  const int pattern = static_cast<int>(s.range(0));
  for (auto _ : s) LayWallpaperPattern(desktop.state, pattern);
}
BENCHMARK(BM_LayWallpaperPattern)->DenseRange(1, kPatternCount)->Unit(benchmark::kMicrosecond);

void BM_DrawPageOverWallpaper(benchmark::State& s) {
  WallpaperDesktop desktop;
  desktop.state.menuPath = "C:\\ONE.MNU";
  ValidateMenuFile(desktop.state);
  desktop.state.wallpaperCount = 1;
  for (auto _ : s) DrawPage(desktop.state);
}
BENCHMARK(BM_DrawPageOverWallpaper)->Unit(benchmark::kMicrosecond);

}  // namespace
