/*
 * Turns the machine's screen into RGBA bytes a row at a time: a row becomes 640 palette indices in
 * one scratch buffer, then is coloured through a lookup table into the full picture. Update picks
 * the graphics or text path from the video mode and compares remembered generations with the
 * machine's to find what to redo. Those records move on with each call, so a returned span is not
 * reported again unless the rows change or the picture is invalidated. The pointer's arrow is
 * built separately and shares none of this state.
 */
#include "hosts/web/canvas_picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "hosts/common/palette_rows.h"
#include "hosts/common/pointer_arrow.h"
#include "pc/machine.h"
#include "pc/planar_rows.h"
#include "pc/screen_output.h"

namespace kestran::web {

namespace {
constexpr int kWidth = 640;
constexpr int kGraphicsHeight = 480;

// The sixteen colours as the canvas's pixels: R, G, B, A in memory.
const common::PaletteTable& CanvasColours() {
  static const common::PaletteTable table = [] {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const std::uint32_t rgb = pc::kDefaultPalette[i];
      // Going through bytes keeps red first in memory whatever the processor's byte order:
      // 0x123456 is stored as 12 34 56 FF.
      const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                     static_cast<std::uint8_t>(rgb), 0xFF};
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, bytes, sizeof pixel);
      colours[i] = pixel;
    }
    return common::PaletteTable(colours);
  }();
  return table;
}

}  // namespace

// Sized for the taller graphics picture, so a mode switch never reallocates and the shorter text
// picture uses just the top rows.
CanvasPicture::CanvasPicture()
    : rgba_(static_cast<std::size_t>(kWidth) * kGraphicsHeight * 4), indices_(kWidth) {}

void CanvasPicture::PaintRow(int y, const std::uint8_t* indices) {
  common::PaintPaletteRow(CanvasColours(), indices, kWidth, rgba_.data() + static_cast<std::size_t>(y) * kWidth * 4);
}

ChangedRows CanvasPicture::Update(const pc::Machine& machine, bool blinkVisible) {
  const bool graphics = machine.VideoModeNumber() == pc::kGraphicsMode;
  // After a mode switch the buffer still holds the other mode's rows, so a partial update would
  // mix the two.
  const bool whole = !valid_ || graphics != graphics_;
  graphics_ = graphics;
  valid_ = true;
  if (graphics) {
    height_ = kGraphicsHeight;
    const pc::Vga& vga = machine.VgaAdapter();
    int first = 0;
    int last = kGraphicsHeight - 1;
    if (!whole) {
      const pc::Vga::RowSpan span = vga.RowsChangedSince(seenGeneration_);
      first = span.first;
      last = std::min(span.last, kGraphicsHeight - 1);
    }
    seenGeneration_ = vga.Generation();
    // A change wholly below the visible rows ends here too: a span of 490 to 495 has its last row
    // clamped to 479.
    if (first > last) return {};
    for (int y = first; y <= last; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * 80;
      pc::ExpandPlanarRow(vga.Plane(0) + offset, vga.Plane(1) + offset, vga.Plane(2) + offset, vga.Plane(3) + offset,
                          80, indices_.data());
      PaintRow(y, indices_.data());
    }
    return {first, last - first + 1};
  }
  height_ = pc::kTextScreenHeight;
  const std::uint64_t screen = machine.ScreenGeneration();
  // Text has no row tracking here: one changed cell or a blink flip repaints the full text height.
  if (!whole && screen == seenScreen_ && blinkVisible == blinkVisible_) return {};
  seenScreen_ = screen;
  blinkVisible_ = blinkVisible;
  for (int y = 0; y < pc::kTextScreenHeight; ++y) {
    pc::RenderTextRow(machine, y, blinkVisible, indices_.data());
    PaintRow(y, indices_.data());
  }
  return {0, pc::kTextScreenHeight};
}

std::vector<std::uint8_t> PointerArrow() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPointerWidth) * kPointerHeight * 4, 0);
  for (int y = 0; y < kPointerHeight; ++y) {
    for (int x = 0; x < kPointerWidth; ++x) {
      const common::ArrowSpot spot = common::ArrowSpotAt(x, y);
      // Skipped pixels keep the zero fill, alpha included, which makes them transparent.
      if (spot == common::ArrowSpot::Clear) continue;
      const std::uint8_t level = spot == common::ArrowSpot::Outline ? 0x00 : 0xFF;  // black outline, white inside
      std::uint8_t* pixel = rgba.data() + (static_cast<std::size_t>(y) * kPointerWidth + static_cast<std::size_t>(x)) * 4;
      pixel[0] = pixel[1] = pixel[2] = level;
      pixel[3] = 0xFF;
    }
  }
  return rgba;
}

}  // namespace kestran::web
