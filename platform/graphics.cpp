#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "pc/machine.h"
#include "platform/vga_registers.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr int kMaxX = vga::kScreenWidth - 1;
constexpr int kMaxY = vga::kScreenHeight - 1;

std::uint16_t ByteOffset(int x, int y) { return static_cast<std::uint16_t>(y * vga::kBytesPerRow + x / 8); }

std::uint8_t PixelBit(int x) { return static_cast<std::uint8_t>(0x80u >> (x & 7)); }

// Bits of one screen byte from pixel column `from` to `to` (0..7, inclusive).
std::uint8_t SpanMask(int from, int to) {
  return static_cast<std::uint8_t>((0xFFu >> from) & (0xFFu << (7 - to)));
}

// Write mode 2: each write paints the pixels the bit mask lets through in the
// colour given as data; the others keep what the latches hold.
class PaintMode {
 public:
  PaintMode(pc::Machine& machine, std::int16_t colour)
      : machine_(machine), colour_(static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0x0Fu)) {
    vga::SetMapMask(machine, 0x0F);
    vga::SetGraphicsRegister(machine, vga::kDataRotate, 0);
    vga::SetGraphicsRegister(machine, vga::kMode, vga::kWriteMode2);
    vga::SetGraphicsRegister(machine, vga::kBitMask, 0xFF);
  }
  ~PaintMode() { vga::RestoreDefaults(machine_); }
  PaintMode(const PaintMode&) = delete;
  PaintMode& operator=(const PaintMode&) = delete;

  void SetMask(std::uint8_t mask) {
    if (mask == mask_) return;
    machine_.Out(vga::kGraphicsData, mask);  // the index register still selects the bit mask
    mask_ = mask;
  }
  // Paints the masked pixels of one byte; a partial mask needs the latches loaded first.
  void Paint(std::uint16_t offset) {
    if (mask_ != 0xFF) static_cast<void>(machine_.Read8(pc::kGraphicsSegment, offset));
    machine_.Write8(pc::kGraphicsSegment, offset, colour_);
  }

 private:
  pc::Machine& machine_;
  std::uint8_t colour_;
  std::uint8_t mask_ = 0xFF;
};

// A rectangle in screen coordinates, already ordered; clipped here.
void FillRectangle(PaintMode& paint, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kMaxX);
  bottom = std::min(bottom, kMaxY);
  if (left > right || top > bottom) return;
  const int firstByte = left / 8;
  const int lastByte = right / 8;
  auto column = [&](int byte, std::uint8_t mask) {
    paint.SetMask(mask);
    for (int y = top; y <= bottom; ++y) paint.Paint(ByteOffset(byte * 8, y));
  };
  if (firstByte == lastByte) {
    column(firstByte, SpanMask(left & 7, right & 7));
    return;
  }
  column(firstByte, SpanMask(left & 7, 7));
  column(lastByte, SpanMask(0, right & 7));
  if (lastByte - firstByte < 2) return;
  paint.SetMask(0xFF);
  for (int y = top; y <= bottom; ++y) {
    for (int byte = firstByte + 1; byte < lastByte; ++byte) paint.Paint(ByteOffset(byte * 8, y));
  }
}

bool StyleBit(LineStyle style, int k) { return (style >> (15 - (k & 15)) & 1u) != 0; }

void DrawHorizontal(PaintMode& paint, int startX, int endX, int y, LineStyle style) {
  if (y < 0 || y > kMaxY) return;
  const int left = std::max(startX, 0);
  const int right = std::min(endX, kMaxX);
  for (int byte = left / 8; byte <= right / 8 && left <= right; ++byte) {
    std::uint8_t mask = 0;
    for (int x = std::max(left, byte * 8); x <= std::min(right, byte * 8 + 7); ++x) {
      if (StyleBit(style, x - startX)) mask = static_cast<std::uint8_t>(mask | PixelBit(x));
    }
    if (mask == 0) continue;
    paint.SetMask(mask);
    paint.Paint(ByteOffset(byte * 8, y));
  }
}

// Any other line, pixel by pixel along Bresenham's path.
void DrawSloped(PaintMode& paint, int x1, int y1, int x2, int y2, LineStyle style) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepY = y1 < y2 ? 1 : -1;
  const int stepX = x1 < x2 ? 1 : -1;
  int error = dx + dy;
  for (int k = 0;; ++k) {
    if (StyleBit(style, k) && x1 >= 0 && x1 <= kMaxX && y1 >= 0 && y1 <= kMaxY) {
      paint.SetMask(PixelBit(x1));
      paint.Paint(ByteOffset(x1, y1));
    }
    if (x1 == x2 && y1 == y2) return;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

// The image row's 32 pixels of one plane, leftmost pixel in bit 47.
std::uint64_t PlaneRowBits(const TileImage& image, int row, int plane) {
  const std::uint8_t* bytes = image.Row(row) + plane * TileImage::kPlaneRowBytes;
  const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                             static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  return static_cast<std::uint64_t>(bits) << 16;
}

// The screen byte whose leftmost pixel is image column `column` (-7..31).
std::uint8_t ImageByte(std::uint64_t rowBits, int column) {
  return static_cast<std::uint8_t>(rowBits >> (40 - column) & 0xFF);
}

// A byte-aligned Replace wholly on the screen: each plane row is copied as it is.
void CopyAligned(pc::Machine& machine, int x, int y, const TileImage& image) {
  for (int plane = 0; plane < 4; ++plane) {
    vga::SetMapMask(machine, static_cast<std::uint8_t>(1u << plane));
    for (int row = 0; row < TileImage::kSide; ++row) {
      const std::uint8_t* bytes = image.Row(row) + plane * TileImage::kPlaneRowBytes;
      const std::uint16_t at = ByteOffset(x, y + row);
      for (int k = 0; k < TileImage::kPlaneRowBytes; ++k) {
        machine.Write8(pc::kGraphicsSegment, static_cast<std::uint16_t>(at + k), bytes[k]);
      }
    }
  }
}

// Any position and either mode: one plane at a time, each screen byte
// through the bit mask (only the image's own pixels) after a read that loads
// the latches, so the neighbours of an unaligned image keep their colours.
// Xor lets the graphics controller combine the data with the latches.
void MergeAnywhere(pc::Machine& machine, int x, int y, const TileImage& image, PutMode mode) {
  if (mode == PutMode::Xor) vga::SetGraphicsRegister(machine, vga::kDataRotate, vga::kFunctionXor);
  constexpr std::uint64_t kImageBits = 0xFFFFFFFFull << 16;
  const int firstByte = x >= 0 ? x / 8 : -((7 - x) / 8);  // rounds down
  const int lastByte = (x + TileImage::kSide - 1) >= 0 ? (x + TileImage::kSide - 1) / 8 : -1;
  const int firstRow = std::max(0, -y);
  const int lastRow = std::min(TileImage::kSide - 1, kMaxY - y);
  for (int byte = std::max(firstByte, 0); byte <= std::min(lastByte, vga::kBytesPerRow - 1); ++byte) {
    const int column = byte * 8 - x;
    vga::SetGraphicsRegister(machine, vga::kBitMask, ImageByte(kImageBits, column));
    for (int plane = 0; plane < 4; ++plane) {
      vga::SetMapMask(machine, static_cast<std::uint8_t>(1u << plane));
      for (int row = firstRow; row <= lastRow; ++row) {
        const std::uint16_t at = static_cast<std::uint16_t>((y + row) * vga::kBytesPerRow + byte);
        static_cast<void>(machine.Read8(pc::kGraphicsSegment, at));
        machine.Write8(pc::kGraphicsSegment, at, ImageByte(PlaneRowBits(image, row, plane), column));
      }
    }
  }
}

}  // namespace

void DrawLine(ShellState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::int16_t colour, LineStyle style) {
  if (style == 0) return;
  int startX = x1, startY = y1, endX = x2, endY = y2;
  if (endX < startX) {
    std::swap(startX, endX);
    std::swap(startY, endY);
  }
  PaintMode paint(*state.machine, colour);
  if (startY == endY) {
    DrawHorizontal(paint, startX, endX, startY, style);
  } else {
    DrawSloped(paint, startX, startY, endX, endY, style);
  }
}

void DrawBox(ShellState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  PaintMode paint(*state.machine, colour);
  FillRectangle(paint, left, top, right, top);
  FillRectangle(paint, left, bottom, right, bottom);
  FillRectangle(paint, left, top, left, bottom);
  FillRectangle(paint, right, top, right, bottom);
}

void FillBox(ShellState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour) {
  PaintMode paint(*state.machine, colour);
  FillRectangle(paint, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void PutImage(ShellState& state, std::int16_t x, std::int16_t y, const TileImage& image, PutMode mode) {
  pc::Machine& machine = *state.machine;
  // The width and height words are not trusted: a damaged record still holds
  // exactly one 32x32 picture, and nothing outside it is read or drawn.
  const bool onScreen = x >= 0 && y >= 0 && x + TileImage::kSide - 1 <= kMaxX && y + TileImage::kSide - 1 <= kMaxY;
  if (mode == PutMode::Replace && onScreen && x % 8 == 0) {
    CopyAligned(machine, x, y, image);
  } else {
    MergeAnywhere(machine, x, y, image, mode);
  }
  vga::RestoreDefaults(machine);
  if (auto* host = machine.Host()) host->ImagePut(machine);
}

}  // namespace kestran
