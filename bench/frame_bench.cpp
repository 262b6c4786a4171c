// The window host's picture: the planes turned into the window surface's
// 32-bit pixels, for a whole frame and for a frame in which one label
// changed, beside memcpy of the same pixel bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/sdl/palette_rows.h"
#include "hosts/sdl/picture.h"
#include "pc/machine.h"
#include "pc/screen_output.h"

namespace {

using namespace kestran;

struct FrameRig {
  FrameRig() {
    machine.Video().SetMode(pc::kGraphicsMode);
    for (int p = 0; p < 4; ++p) {
      std::uint8_t* plane = machine.VgaAdapter().MutablePlane(p);
      for (int i = 0; i < 80 * 480; ++i) plane[i] = static_cast<std::uint8_t>(i * (p + 3) + (i >> 7));
    }
    machine.VgaAdapter().Touch();
    surface = SDL_CreateRGBSurfaceWithFormat(0, sdl::kPictureWidth, sdl::kPictureHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    painter.UseFormat(surface->format);
  }
  ~FrameRig() { SDL_FreeSurface(surface); }
  FrameRig(const FrameRig&) = delete;
  FrameRig& operator=(const FrameRig&) = delete;

  // A label box's 10 rows of 11 bytes, drawn in one of two ways as the
  // shell draws it: a block written through the VGA's registers.
  void ChangeLabel(bool lit) {
    pc::VideoBlock block;
    block.offset = 200 * 80 + 30;
    block.width = 11;
    block.rows = 10;
    block.value = lit ? 0xFF : 0x00;
    machine.WriteVideoBlock(block);
  }

  pc::Machine machine;
  sdl::WindowPicture picture;
  sdl::SurfacePainter painter;
  sdl::PictureLayout layout = common::FitPicture(sdl::kPictureWidth, sdl::kPictureHeight);
  SDL_Surface* surface = nullptr;
};

void BM_FrameFull(benchmark::State& s) {
  FrameRig rig;
  for (auto _ : s) {
    rig.picture.Repaint(rig.machine, true, rig.painter, rig.layout, rig.surface);
    benchmark::DoNotOptimize(rig.surface->pixels);
  }
}
BENCHMARK(BM_FrameFull)->Unit(benchmark::kMicrosecond);

// A whole frame full screen, not figures of the table: 1920x1080 (scale 2,
// bars left and right), 1366x768 and 1280x800 (the exact fits, 1.6x and 1.67x).
void BM_FrameFullScreen(benchmark::State& s) {
  FrameRig rig;
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(s.range(0)), static_cast<int>(s.range(1)),
                                                       32, SDL_PIXELFORMAT_ARGB8888);
  const sdl::PictureLayout layout = common::FitPicture(screen->w, screen->h);
  for (auto _ : s) {
    rig.picture.Repaint(rig.machine, true, rig.painter, layout, screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_FrameFullScreen)->Args({1920, 1080})->Args({1366, 768})->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_FrameFullFloor(benchmark::State& s) {
  std::vector<std::uint32_t> from(640u * 480u, 0x00AA00AAu), to(640u * 480u);
  for (auto _ : s) {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameFullFloor)->Unit(benchmark::kMicrosecond);

// The host's step for a changed screen: bring the picture up to date, paint what changed.
void BM_FrameOneLabel(benchmark::State& s) {
  FrameRig rig;
  rig.picture.Repaint(rig.machine, true, rig.painter, rig.layout, rig.surface);
  bool lit = false;
  for (auto _ : s) {
    rig.ChangeLabel(lit = !lit);
    const std::vector<SDL_Rect> areas = rig.picture.Update(rig.machine, true, rig.painter, rig.layout, rig.surface);
    benchmark::DoNotOptimize(areas.data());
    benchmark::DoNotOptimize(rig.surface->pixels);
  }
}
BENCHMARK(BM_FrameOneLabel)->Unit(benchmark::kMicrosecond);

// The label's rows of 32-bit pixels, the whole width.
void BM_FrameOneLabelFloor(benchmark::State& s) {
  std::vector<std::uint32_t> from(640u * 10u, 0x00AA00AAu), to(640u * 10u);
  for (auto _ : s) {
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameOneLabelFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
