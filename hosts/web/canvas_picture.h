#pragma once
// What the canvas shows, as RGBA pixels: the VGA planes (640x480) or the
// text screen (640x400), made with the portable picture loops, only the rows
// that changed since the last showing. The mouse driver's pointer is not in
// it: the page draws it over the canvas, so the canvas holds what a
// headless shot holds, pixel for pixel.
#include <cstdint>
#include <vector>

#include "hosts/common/pointer_arrow.h"

namespace kestran::pc {
class Machine;
}

namespace kestran::web {

// The rows that changed, top..top + rows - 1 (rows 0: none).
struct ChangedRows {
  int top = 0;
  int rows = 0;
};

class CanvasPicture {
 public:
  CanvasPicture();

  // Brings the picture up to date with the machine; blinkVisible: whether
  // blinking characters of the text screen are in their visible phase.
  ChangedRows Update(const pc::Machine& machine, bool blinkVisible);
  // Forgets what was shown: the next Update makes every row again.
  void Invalidate() { valid_ = false; }

  const std::uint8_t* Pixels() const { return rgba_.data(); }
  int Width() const { return 640; }
  int Height() const { return height_; }

 private:
  void PaintRow(int y, const std::uint8_t* indices);

  std::vector<std::uint8_t> rgba_;
  std::vector<std::uint8_t> indices_;
  int height_ = 480;
  bool valid_ = false;
  bool graphics_ = true;
  bool blinkVisible_ = true;
  std::uint64_t seenGeneration_ = 0;
  std::uint64_t seenScreen_ = 0;
};

// The pointer's arrow as RGBA pixels, kPointerWidth x kPointerHeight, its
// tip (the hot spot) at the top left; transparent around it.
inline constexpr int kPointerWidth = common::kPointerWidth;
inline constexpr int kPointerHeight = common::kPointerHeight;
std::vector<std::uint8_t> PointerArrow();

}  // namespace kestran::web
