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
#include "pc/planar_rows.h"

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

  // A label box's 10 rows of 11 bytes, drawn in one of two ways.
  void ChangeLabel(bool lit) {
    for (int p = 0; p < 4; ++p) {
      std::uint8_t* plane = machine.VgaAdapter().MutablePlane(p);
      for (int row = 0; row < 10; ++row) std::memset(plane + (200 + row) * 80 + 30, lit ? 0xFF : 0x00, 11);
    }
    machine.VgaAdapter().Touch(200 * 80, 210 * 80 - 1);
  }

  pc::Machine machine;
  sdl::Canvas canvas;
  sdl::SurfacePainter painter;
  sdl::PictureLayout layout = sdl::LayoutFor(sdl::kPictureWidth, sdl::kPictureHeight);
  SDL_Surface* surface = nullptr;
};

void BM_FrameFull(benchmark::State& s) {
  FrameRig rig;
  for (auto _ : s) {
    rig.canvas.Compose(rig.machine, true);
    rig.painter.Paint(rig.canvas.Pixels(), {0, sdl::kPictureHeight, 0, sdl::kPictureWidth}, rig.layout, rig.surface);
    benchmark::DoNotOptimize(rig.surface->pixels);
  }
}
BENCHMARK(BM_FrameFull)->Unit(benchmark::kMicrosecond);

// A full screen of 1920x1080 (scale 2, bars left and right), not a figure of the table.
void BM_FrameFullScale2(benchmark::State& s) {
  FrameRig rig;
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
  const sdl::PictureLayout layout = sdl::LayoutFor(screen->w, screen->h);
  for (auto _ : s) {
    rig.canvas.Compose(rig.machine, true);
    rig.painter.Paint(rig.canvas.Pixels(), {0, sdl::kPictureHeight, 0, sdl::kPictureWidth}, layout, screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_FrameFullScale2)->Unit(benchmark::kMicrosecond);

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
  static_cast<void>(rig.canvas.Update(rig.machine, true));
  bool lit = false;
  for (auto _ : s) {
    rig.ChangeLabel(lit = !lit);
    for (const sdl::PictureArea& area : rig.canvas.Update(rig.machine, true)) {
      rig.painter.Paint(rig.canvas.Pixels(), area, rig.layout, rig.surface);
    }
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

// The two steps of a whole frame, each way this processor has: the figures
// above take the fastest; the portable loop's is what a processor without a
// vector unit runs.
void ExpandWay(benchmark::State& s, pc::PlanarRowExpander expand) {
  FrameRig rig;
  std::vector<std::uint8_t> indices(640u * 480u);
  const pc::Vga& vga = rig.machine.VgaAdapter();
  for (auto _ : s) {
    expand(vga.Plane(0), vga.Plane(1), vga.Plane(2), vga.Plane(3), 80 * 480, indices.data());
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
}

void PaintWay(benchmark::State& s, sdl::PaletteRowPainter paint) {
  FrameRig rig;
  rig.canvas.Compose(rig.machine, true);
  const sdl::PaletteTable table(pc::kDefaultPalette);
  std::vector<std::uint32_t> pixels(640u * 480u);
  for (auto _ : s) {
    paint(table, rig.canvas.Pixels().data(), 640 * 480, reinterpret_cast<std::uint8_t*>(pixels.data()));
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

const bool kWaysRegistered = [] {
  for (const pc::PlanarRowWay& way : pc::PlanarRowWays()) {
    benchmark::RegisterBenchmark((std::string("BM_FrameExpandWay/") + way.name).c_str(), ExpandWay, way.expand)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const sdl::PaletteRowWay& way : sdl::PaletteRowWays()) {
    benchmark::RegisterBenchmark((std::string("BM_FramePaintWay/") + way.name).c_str(), PaintWay, way.paint)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
