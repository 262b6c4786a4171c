// The screen layer's drawing costs: a wallpaper or icon put (aligned and not),
// the desktop fill, a full row of FastPrint cells and an icon label.
#include <benchmark/benchmark.h>

#include <string>

#include "pc/machine.h"
#include "platform/fast_print.h"
#include "platform/graphics.h"
#include "platform/rom_text.h"
#include "platform/screen.h"

namespace {

using namespace kestran;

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

void BM_PutImageAligned(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) PutImage(screen.state, 64, 64, screen.image, PutMode::Replace);
}
BENCHMARK(BM_PutImageAligned);

void BM_PutImageUnaligned(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) PutImage(screen.state, 67, 64, screen.image, PutMode::Replace);
}
BENCHMARK(BM_PutImageUnaligned);

void BM_PutImageXor(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) PutImage(screen.state, 64, 64, screen.image, PutMode::Xor);
}
BENCHMARK(BM_PutImageXor);

void BM_FillBoxDesktop(benchmark::State& s) {
  GraphicsScreen screen;
  for (auto _ : s) FillBox(screen.state, 0, 16, 639, 463, colour::kBlue);
}
BENCHMARK(BM_FillBoxDesktop);

void BM_FastPrintRow(benchmark::State& s) {
  GraphicsScreen screen;
  const std::string row(80, '\xCD');
  for (auto _ : s) FastPrint(screen.state, row, 5, 1, 0x70);
}
BENCHMARK(BM_FastPrintRow);

void BM_DrawRomTextLabel(benchmark::State& s) {
  GraphicsScreen screen;
  const std::string label = "Word Processor 5.1 ";
  for (auto _ : s) {
    std::int16_t x = 101;
    DrawRomText(screen.state, label, x, 200, colour::kWhite, 8);
  }
}
BENCHMARK(BM_DrawRomTextLabel);

}  // namespace
