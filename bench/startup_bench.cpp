// Start-up to the first input wait on the desktop, headless: a menu of
// 32,471 icons beside one of three pages (start-up reads one page whatever
// the size).
#include <benchmark/benchmark.h>

#include <fstream>

#include "fixtures/menu_files.h"
#include "hosts/headless/session.h"

namespace {

using namespace kestran;

struct MenuDirectory {
  MenuDirectory() {
    testing::WriteNumberedMenu(directory.File("THREE.MNU"), 3 * kSlotsPerPage);
    const auto huge = directory.File("HUGE.MNU");
    testing::WriteFileOfSize(huge, 555u * 32471u);
    std::fstream file(huge, std::ios::binary | std::ios::in | std::ios::out);
    for (int r = 1; r <= kSlotsPerPage; ++r) {
      const IconRecord record = testing::NumberedRecord(r);
      file.write(reinterpret_cast<const char*>(&record), IconRecord::kSize);
    }
  }
  testing::TemporaryDirectory directory;
};

// The notice's key, then the desktop's first wait ends the tape.
void StartUp(benchmark::State& s, const char* menu) {
  MenuDirectory menus;
  for (auto _ : s) {
    headless::SessionOptions options;
    options.tape = "key Enter";
    options.machine.drives = {{'C', menus.directory.Path().string(), pc::DriveAccess::ReadWrite}};
    options.machine.date = {2026, 12, 21, 0};
    headless::Session session(options);
    const common::RunResult result = session.Run(menu);
    if (!result.tapeRanOut) s.SkipWithError("the shell did not reach the desktop");
  }
}

void BM_StartUpHugeMenu(benchmark::State& s) { StartUp(s, "C:\\HUGE"); }
BENCHMARK(BM_StartUpHugeMenu)->Unit(benchmark::kMicrosecond);

void BM_StartUpThreePages(benchmark::State& s) { StartUp(s, "C:\\THREE"); }
BENCHMARK(BM_StartUpThreePages)->Unit(benchmark::kMicrosecond);

}  // namespace
