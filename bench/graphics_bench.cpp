// The screen layer's drawing costs, each beside its floor (bench/floors.h):
// a wallpaper or icon put (aligned, unaligned, Xor), the desktop fill and the
// screen clear, the rows of a window of FastPrint cells and an icon label;
// and, without a floor, an icon's frame and one label line.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/floors.h"
#include "pc/machine.h"
#include "platform/fast_print.h"
#include "platform/graphics.h"
#include "platform/rom_text.h"
#include "platform/screen.h"

namespace {

using namespace kestran;
using bench::Planes;

struct GraphicsScreen {
  GraphicsScreen() {
    state.machine = &machine;
    SetScreenMode(state, ScreenMode::Graphics);
    for (std::size_t i = 4; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i * 37);
    image.bytes[0] = 32;
    image.bytes[2] = 32;
  }
  pc::Machine machine;
  ShellState state;
  TileImage image;
};

TileImage SampleImage() { return GraphicsScreen().image; }

void BM_PutImageAligned(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) PutImage(screen.state, 64, 64, screen.image, PutMode::Replace);
}
BENCHMARK(BM_PutImageAligned);

void BM_PutImageAlignedFloor(benchmark::State& s) {
  static Planes planes;
  const TileImage image = SampleImage();
  for (auto _ : s) {
    bench::StoreTileAligned(planes, 64, 64, image);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_PutImageAlignedFloor);

void BM_PutImageUnaligned(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) PutImage(screen.state, 67, 64, screen.image, PutMode::Replace);
}
BENCHMARK(BM_PutImageUnaligned);

void BM_PutImageUnalignedFloor(benchmark::State& s) {
  static Planes planes;
  const TileImage image = SampleImage();
  for (auto _ : s) {
    bench::StoreTileShifted(planes, 67, 64, image, false);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_PutImageUnalignedFloor);

void BM_PutImageXor(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) PutImage(screen.state, 67, 64, screen.image, PutMode::Xor);
}
BENCHMARK(BM_PutImageXor);

void BM_PutImageXorFloor(benchmark::State& s) {
  static Planes planes;
  const TileImage image = SampleImage();
  for (auto _ : s) {
    bench::StoreTileShifted(planes, 67, 64, image, true);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_PutImageXorFloor);

void BM_FillBoxDesktop(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) FillBox(screen.state, 0, 16, 639, 463, colour::kBlue);
}
BENCHMARK(BM_FillBoxDesktop);

void BM_FillBoxDesktopFloor(benchmark::State& s) {
  static Planes planes;
  for (auto _ : s) {
    bench::StoreRows(planes, 16, 448, colour::kBlue);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_FillBoxDesktopFloor);

void BM_ClearScreen(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) ClearScreen(screen.state);
}
BENCHMARK(BM_ClearScreen);

// Every row above the status row.
void BM_ClearScreenFloor(benchmark::State& s) {
  static Planes planes;
  for (auto _ : s) {
    bench::StoreRows(planes, 0, (kGraphicsStatusRow - 1) * 16, colour::kBlack);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_ClearScreenFloor);

// The calculator's window: rows 10 to 21, 80 cells each.
void BM_FastPrintWindow(benchmark::State& s) {
  GraphicsScreen screen;
  const std::string row(80, '\xCD');
  for (auto _ : s) {
    for (std::int16_t r = 10; r <= 21; ++r) FastPrint(screen.state, row, r, 1, 0x70);
  }
}
BENCHMARK(BM_FastPrintWindow);

void BM_FastPrintWindowFloor(benchmark::State& s) {
  static Planes planes;
  for (auto _ : s) {
    bench::StoreCells(planes, 0, 9 * 16, 80, 12 * 16, colour::kLightGrey);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_FastPrintWindowFloor);

const std::string kLabel = "Word Processor 5.1 ";

void BM_DrawRomTextLabel(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) {
    std::int16_t x = 101;
    DrawRomText(screen.state, kLabel, x, 200, colour::kWhite, 8);
  }
}
BENCHMARK(BM_DrawRomTextLabel);

// The label's cells: 8 rows of the bytes its 19 characters cover (from x 101).
void BM_DrawRomTextLabelFloor(benchmark::State& s) {
  static Planes planes;
  const int bytes = (101 + 8 * static_cast<int>(kLabel.size())) / 8 - 101 / 8 + 1;
  for (auto _ : s) {
    bench::StoreCells(planes, 101, 200, bytes, 8, colour::kWhite);
    bench::KeepPlanes(planes);
  }
}
BENCHMARK(BM_DrawRomTextLabelFloor);

// The parts of a page the figures above do not show alone: an icon's frame
// and one line of its label (the box, then the text in it).
void BM_DrawBoxIconFrame(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) DrawBox(screen.state, 103, 91, 136, 124, colour::kBlack);
}
BENCHMARK(BM_DrawBoxIconFrame);

void BM_LabelLine(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) {
    std::int16_t x = 80;
    FillBox(screen.state, 80, 126, 160, 135, colour::kBlack);
    DrawRomText(screen.state, "Processor1", x, 127, colour::kWhite, 8);
  }
}
BENCHMARK(BM_LabelLine);

}  // namespace
