// The desktop's costs: drawing a full page of icons (one record read per
// slot) beside its floor, the last page of the largest menu, and checking a
// menu file of one page against one of 32,471 icons (only the directory
// entry is read).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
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

// Labels that fill both lines, so every label box is as wide as it gets.
IconRecord FullLabelRecord(int number) {
  std::string label = "Processor" + std::to_string(number % 10) + "Release " + std::to_string(10 + number % 90);
  return testing::MakeRecord(testing::NumberedImage(number), {label, "RUN" + std::to_string(number), ""});
}

// C: holds ONE.MNU (56 icons) and HUGE.MNU (32,472 records, the last page's written).
struct MenuDesktop {
  MenuDesktop() {
    std::vector<IconRecord> page;
    for (int n = 1; n <= kSlotsPerPage; ++n) page.push_back(FullLabelRecord(n));
    testing::WriteMenuFile(directory.File("ONE.MNU"), page);
    const auto huge = directory.File("HUGE.MNU");
    testing::WriteFileOfSize(huge, 555u * 32472u);
    std::fstream file(huge, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(32424) * 555);
    for (int r = 32425; r <= 32472; ++r) {
      const IconRecord record = testing::NumberedRecord(r);
      file.write(reinterpret_cast<const char*>(&record), IconRecord::kSize);
    }
    file.close();

    state.machine = &machine;
    machine.DosServices().MapDrive('C', directory.Path().string());
    SetScreenMode(state, ScreenMode::Graphics);
    ResetHotSpots(state);
  }
  void Open(const char* menuPath) {
    state.menuPath = menuPath;
    ValidateMenuFile(state);
  }
  testing::TemporaryDirectory directory;
  pc::Machine machine;
  ShellState state;
};

// A full page over the wallpaper (laid in one of the ten patterns).
void BM_DrawPageFullPage(benchmark::State& s) {
  MenuDesktop desktop;
  desktop.Open("C:\\ONE.MNU");
  desktop.state.wallpaperCount = 1;
  desktop.state.wallpaperNumber = 1;
  desktop.state.wallpaperTile = testing::NumberedImage(3);
  for (auto _ : s) DrawPage(desktop.state);
}
BENCHMARK(BM_DrawPageFullPage)->Unit(benchmark::kMicrosecond);

// The 280 tile stores of the wallpaper.
void StoreWallpaper(bench::Planes& planes, const TileImage& tile) {
  for (int row = 0; row < kWallpaperRows; ++row) {
    for (int column = 0; column < kWallpaperColumns; ++column) {
      bench::StoreTileAligned(planes, 32 * column, 16 + 32 * row, tile);
    }
  }
}

// The same stores as a full page: the wallpaper, 56 aligned tiles with
// their frames, two label boxes of 11 bytes by 10 rows each, the page
// indicator and the highlighted label drawn again. The wallpaper is laid in
// the patterns a page is drawn over: the eleven choices of the page's random
// pattern (pattern 1 twice) in turn, each in its own order.
void BM_DrawPageFullPageFloor(benchmark::State& s) {
  static bench::Planes planes;
  const TileImage image = testing::NumberedImage(7);
  const TileImage tile = testing::NumberedImage(3);
  std::vector<std::vector<GridPlace>> orders{bench::PatternOrder(1)};
  for (int pattern = 1; pattern <= kPatternCount; ++pattern) orders.push_back(bench::PatternOrder(pattern));
  std::size_t choice = 0;
  for (auto _ : s) {
    for (const GridPlace place : orders[choice]) bench::StoreTileAligned(planes, PlaceLeft(place), PlaceTop(place), tile);
    choice = (choice + 1) % orders.size();
    for (SlotId slot = kFirstSlot; slot <= kLastSlotId; ++slot) {
      const int left = SlotLeft(slot);
      const int top = SlotTop(slot);
      bench::StoreTileAligned(planes, left, top, image);
      bench::StoreCells(planes, left - 8, top - 1, 6, 1, colour::kBlack);
      bench::StoreCells(planes, left - 8, top + 32, 6, 1, colour::kBlack);
      bench::StoreCells(planes, left - 8, top - 1, 1, 34, colour::kBlack);
      bench::StoreCells(planes, left + 32, top - 1, 1, 34, colour::kBlack);
      bench::StoreCells(planes, left - 24, top + 33, 11, 10, colour::kBlack);
      bench::StoreCells(planes, left - 24, top + 42, 11, 10, colour::kBlack);
    }
    bench::StoreCells(planes, 560, 464, 10, 16, colour::kBlue);
    bench::StoreCells(planes, 0, 60, 11, 10, colour::kWhite);
    bench::StoreCells(planes, 0, 69, 11, 10, colour::kWhite);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_DrawPageFullPageFloor)->Unit(benchmark::kMicrosecond);

// The floor of each of the ten patterns (wallpaper_bench.cpp): 280 tile stores.
void BM_WallpaperPatternFloor(benchmark::State& s) {
  static bench::Planes planes;
  const TileImage tile = testing::NumberedImage(3);
  for (auto _ : s) {
    StoreWallpaper(planes, tile);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_WallpaperPatternFloor)->Unit(benchmark::kMicrosecond);

void BM_DrawPageLastPageOfLargestMenu(benchmark::State& s) {
  MenuDesktop desktop;
  desktop.Open("C:\\HUGE.MNU");
  desktop.state.page.currentPage = desktop.state.page.pageCount;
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
