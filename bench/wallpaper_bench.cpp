// The wallpaper's costs: laying each of the ten patterns (280 tile puts) over
// the desktop area, and a whole page drawn over a wallpaper.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/floors.h"
#include "bench/pattern_order.h"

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

// Sees where each put of a pattern lands: the place whose bytes it changed.
class PlaceRecorder : public pc::HostPort {
 public:
  void Idle(pc::Machine&, pc::WaitKind) override {}
  void ImagePut(pc::Machine& machine) override {
    for (int row = 0; row < kWallpaperRows; ++row) {
      for (int column = 0; column < kWallpaperColumns; ++column) {
        const GridPlace place{column, row};
        const int at = PlaceTop(place) * bench::kRowBytes + PlaceLeft(place) / 8;
        if (machine.VgaAdapter().Plane(0)[at] != 0 && !seen_[static_cast<std::size_t>(row * kWallpaperColumns + column)]) {
          seen_[static_cast<std::size_t>(row * kWallpaperColumns + column)] = true;
          order.push_back(place);
        }
      }
    }
  }
  std::vector<GridPlace> order;

 private:
  std::vector<bool> seen_ = std::vector<bool>(kWallpaperColumns * kWallpaperRows, false);
};

}  // namespace

namespace kestran::bench {

std::vector<GridPlace> PatternOrder(int pattern) {
  WallpaperDesktop desktop;
  for (int row = 0; row < TileImage::kSide; ++row) std::memset(desktop.state.wallpaperTile.Row(row), 0xFF, TileImage::kRowBytes);
  ClearScreen(desktop.state);
  PlaceRecorder recorder;
  desktop.machine.AttachHost(&recorder);
  LayWallpaperPattern(desktop.state, pattern);
  desktop.machine.AttachHost(nullptr);
  return recorder.order;
}

}  // namespace kestran::bench

namespace {

void BM_LayWallpaperPattern(benchmark::State& s) {
  WallpaperDesktop desktop;
  const int pattern = static_cast<int>(s.range(0));
  for (auto _ : s) LayWallpaperPattern(desktop.state, pattern);
}
BENCHMARK(BM_LayWallpaperPattern)->DenseRange(1, kPatternCount)->Unit(benchmark::kMicrosecond);

// The floor of each pattern: the same 280 tile stores at the same places in
// the same order (the order decides which stores find their lines in the cache).
void BM_WallpaperPatternInOrderFloor(benchmark::State& s) {
  static bench::Planes planes;
  const std::vector<GridPlace> order = bench::PatternOrder(static_cast<int>(s.range(0)));
  if (order.size() != static_cast<std::size_t>(kWallpaperColumns * kWallpaperRows)) {
    s.SkipWithError("the pattern did not lay 280 places");
    return;
  }
  const TileImage tile = testing::NumberedImage(5);
  for (auto _ : s) {
    for (const GridPlace place : order) bench::StoreTileAligned(planes, PlaceLeft(place), PlaceTop(place), tile);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_WallpaperPatternInOrderFloor)->DenseRange(1, kPatternCount)->Unit(benchmark::kMicrosecond);

void BM_DrawPageOverWallpaper(benchmark::State& s) {
  WallpaperDesktop desktop;
  desktop.state.menuPath = "C:\\ONE.MNU";
  ValidateMenuFile(desktop.state);
  desktop.state.wallpaperCount = 1;
  for (auto _ : s) DrawPage(desktop.state);
}
BENCHMARK(BM_DrawPageOverWallpaper)->Unit(benchmark::kMicrosecond);

}  // namespace
