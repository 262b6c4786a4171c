#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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
  // Paint over a block of bytes, row by row, in the current mask.
  void Fill(std::uint16_t offset, int width, int rows) {
    pc::VideoBlock block;
    block.offset = offset;
    block.width = width;
    block.rows = rows;
    block.stride = vga::kBytesPerRow;
    block.value = colour_;
    block.readFirst = mask_ != 0xFF;
    machine_.WriteVideoBlock(block);
  }
  // Paint over a block of bytes, each through its own mask (`width` masks a row).
  void FillMasked(std::uint16_t offset, int width, int rows, const std::uint8_t* masks) {
    pc::VideoBlock block;
    block.offset = offset;
    block.width = width;
    block.rows = rows;
    block.stride = vga::kBytesPerRow;
    block.value = colour_;
    block.masks = masks;
    block.maskStride = width;
    block.readFirst = true;  // a byte's mask may be partial
    machine_.WriteVideoBlock(block);
    mask_ = masks[(rows - 1) * width + width - 1];
  }
  // Paint over a block of bytes whose columns keep their masks from row to
  // row (`width` masks, the same for every row).
  void FillColumnsMasked(std::uint16_t offset, int width, int rows, int stride, const std::uint8_t* masks) {
    pc::VideoBlock block;
    block.offset = offset;
    block.width = width;
    block.rows = rows;
    block.stride = stride;
    block.value = colour_;
    block.masks = masks;
    block.maskStride = 0;
    block.readFirst = true;
    machine_.WriteVideoBlock(block);
    mask_ = masks[width - 1];
  }

 private:
  pc::Machine& machine_;
  std::uint8_t colour_;
  std::uint8_t mask_ = 0xFF;
};

// The masks of the screen bytes that pixels left..right (on the screen,
// left <= right) cover, from byte left / 8; the number of bytes.
int RowMasks(int left, int right, std::array<std::uint8_t, vga::kBytesPerRow>& masks) {
  const int firstByte = left / 8;
  const int width = right / 8 - firstByte + 1;
  std::fill_n(masks.begin(), width, std::uint8_t{0xFF});
  masks[0] = SpanMask(left & 7, 7);
  masks[static_cast<std::size_t>(width - 1)] &= SpanMask(0, right & 7);
  return width;
}

// Up to this many bytes a row, a box with a partial edge is painted in one
// pass through its columns' masks; a wider one fills its whole bytes apart.
constexpr int kMostMaskedBytes = 24;

// A rectangle in screen coordinates, already ordered; clipped here.
void FillRectangle(PaintMode& paint, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kMaxX);
  bottom = std::min(bottom, kMaxY);
  if (left > right || top > bottom) return;
  const int firstByte = left / 8;
  const int lastByte = right / 8;
  const int rows = bottom - top + 1;
  auto column = [&](int byte, std::uint8_t mask) {
    paint.SetMask(mask);
    paint.Fill(ByteOffset(byte * 8, top), 1, rows);
  };
  if (firstByte == lastByte) {
    column(firstByte, SpanMask(left & 7, right & 7));
    return;
  }
  const std::uint8_t leftMask = SpanMask(left & 7, 7);
  const std::uint8_t rightMask = SpanMask(0, right & 7);
  if ((leftMask != 0xFF || rightMask != 0xFF) && lastByte - firstByte < kMostMaskedBytes) {
    std::array<std::uint8_t, vga::kBytesPerRow> masks;  // set before they are read
    const int width = RowMasks(left, right, masks);
    paint.FillColumnsMasked(ByteOffset(left, top), width, rows, vga::kBytesPerRow, masks.data());
    return;
  }
  // The edge columns first, then the bytes between them; an edge column that
  // is wholly inside joins them (the same colour, so the order does not show).
  int middleFirst = firstByte + 1;
  int middleLast = lastByte - 1;
  if (leftMask == 0xFF) {
    middleFirst = firstByte;
  } else {
    column(firstByte, leftMask);
  }
  if (rightMask == 0xFF) {
    middleLast = lastByte;
  } else {
    column(lastByte, rightMask);
  }
  if (middleLast < middleFirst) return;
  paint.SetMask(0xFF);
  paint.Fill(ByteOffset(middleFirst * 8, top), middleLast - middleFirst + 1, rows);
}

bool StyleBit(LineStyle style, int k) { return (style >> (15 - (k & 15)) & 1u) != 0; }

void DrawHorizontal(PaintMode& paint, int startX, int endX, int y, LineStyle style) {
  if (y < 0 || y > kMaxY) return;
  const int left = std::max(startX, 0);
  const int right = std::min(endX, kMaxX);
  if (left > right) return;
  // A byte without a pixel to set is read and written through an empty mask: it keeps its colour.
  std::array<std::uint8_t, vga::kBytesPerRow> masks{};
  bool any = false;
  for (int byte = left / 8; byte <= right / 8; ++byte) {
    std::uint8_t mask = 0;
    for (int x = std::max(left, byte * 8); x <= std::min(right, byte * 8 + 7); ++x) {
      if (StyleBit(style, x - startX)) mask = static_cast<std::uint8_t>(mask | PixelBit(x));
    }
    masks[static_cast<std::size_t>(byte - left / 8)] = mask;
    any = any || mask != 0;
  }
  if (any) paint.FillMasked(ByteOffset(left, y), right / 8 - left / 8 + 1, 1, masks.data());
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

// A byte-aligned Replace wholly on the screen: each plane row is copied as
// it is, plane 0 to 3 (the image's rows hold the four plane rows side by side).
void CopyAligned(pc::Machine& machine, int x, int y, const TileImage& image) {
  pc::VideoBlock block;
  block.offset = ByteOffset(x, y);
  block.width = TileImage::kPlaneRowBytes;
  block.rows = TileImage::kSide;
  block.stride = vga::kBytesPerRow;
  block.data = image.Row(0);
  block.dataStride = TileImage::kRowBytes;
  machine.WriteVideoPlanes(block, TileImage::kPlaneRowBytes);
}

// Screen byte k (0..7) of a row of 32 pixels that starts `shift` pixels into
// its first byte, from the row's bits with the leftmost pixel in bit 31.
// Byte k is bits 56 - 8k.. of the result.
constexpr std::uint64_t ShiftedRow(std::uint32_t bits, int shift) {
  return static_cast<std::uint64_t>(bits) << (32 - shift);
}

// The bit masks of the image's own pixels in screen bytes 0..7 of a row, for each shift.
constexpr std::array<std::array<std::uint8_t, 8>, 8> kShiftedMasks = [] {
  std::array<std::array<std::uint8_t, 8>, 8> masks{};
  for (int shift = 0; shift < 8; ++shift) {
    const std::uint64_t row = ShiftedRow(0xFFFFFFFFu, shift);
    for (int k = 0; k < 8; ++k) {
      masks[static_cast<std::size_t>(shift)][static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>(row >> (56 - 8 * k));
    }
  }
  return masks;
}();

// Eight bytes in memory order, the first from the top of `value`.
void StoreBigEndian(std::uint8_t* to, std::uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  std::memcpy(to, &value, sizeof value);
}

std::uint32_t LoadBigEndian(const std::uint8_t* from) {
  return static_cast<std::uint32_t>(from[0]) << 24 | static_cast<std::uint32_t>(from[1]) << 16 |
         static_cast<std::uint32_t>(from[2]) << 8 | from[3];
}

// Any position and either mode: one plane at a time, each screen byte
// through the bit mask of the image's own pixels in it after a read that
// loads the latches, so the neighbours of an unaligned image keep their
// colours. Xor lets the graphics controller combine the data with the latches.
void MergeAnywhere(pc::Machine& machine, int x, int y, const TileImage& image, PutMode mode) {
  constexpr int kPlaneBytes = 8;  // a plane row's screen bytes (at most five used), eight apart
  constexpr int kRowStride = 4 * kPlaneBytes;
  const int imageFirstByte = x >> 3;  // rounds down, also left of the screen
  const int shift = x & 7;
  const int firstByte = std::max(imageFirstByte, 0);
  const int lastByte = std::min((x + TileImage::kSide - 1) >> 3, vga::kBytesPerRow - 1);
  const int firstRow = std::max(0, -y);
  const int lastRow = std::min(TileImage::kSide - 1, kMaxY - y);
  const int width = lastByte - firstByte + 1;
  const int rows = lastRow - firstRow + 1;
  if (width <= 0 || rows <= 0) return;
  // Each row's four planes shifted into place: plane 0's screen bytes, then plane 1's...
  alignas(8) std::array<std::uint8_t, kRowStride * TileImage::kSide> bytes;
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* from = image.Row(firstRow + row);
    std::uint8_t* to = bytes.data() + row * kRowStride;
    for (int plane = 0; plane < 4; ++plane) {
      StoreBigEndian(to + plane * kPlaneBytes,
                     ShiftedRow(LoadBigEndian(from + plane * TileImage::kPlaneRowBytes), shift));
    }
  }
  if (mode == PutMode::Xor) vga::SetGraphicsRegister(machine, vga::kDataRotate, vga::kFunctionXor);
  const int skipped = firstByte - imageFirstByte;  // bytes left of the screen
  pc::VideoBlock block;
  block.offset = static_cast<std::uint16_t>((y + firstRow) * vga::kBytesPerRow + firstByte);
  block.width = width;
  block.rows = rows;
  block.stride = vga::kBytesPerRow;
  block.data = bytes.data() + skipped;
  block.dataStride = kRowStride;
  block.masks = kShiftedMasks[static_cast<std::size_t>(shift)].data() + skipped;
  block.maskStride = 0;  // the same columns of the image in every row
  block.readFirst = true;
  machine.WriteVideoPlanes(block, kPlaneBytes);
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
  // The top and the bottom edge, in one pass where both are on the screen.
  const int edgeLeft = std::max(left, 0);
  const int edgeRight = std::min(right, kMaxX);
  const bool topOn = top >= 0 && top <= kMaxY;
  const bool bottomOn = bottom >= 0 && bottom <= kMaxY && bottom != top;
  if (edgeLeft <= edgeRight && (topOn || bottomOn)) {
    std::array<std::uint8_t, vga::kBytesPerRow> masks;  // set before they are read
    const int width = RowMasks(edgeLeft, edgeRight, masks);
    if (topOn && bottomOn) {
      paint.FillColumnsMasked(ByteOffset(edgeLeft, top), width, 2, (bottom - top) * vga::kBytesPerRow, masks.data());
    } else {
      paint.FillColumnsMasked(ByteOffset(edgeLeft, topOn ? top : bottom), width, 1, vga::kBytesPerRow, masks.data());
    }
  }
  // The left and the right edge between them, one column of bytes each, or
  // one for both where they share a byte.
  const int firstRow = std::max(top + 1, 0);
  const int lastRow = std::min(bottom - 1, kMaxY);
  if (firstRow > lastRow) return;
  const bool leftOn = left >= 0 && left <= kMaxX;
  const bool rightOn = right >= 0 && right <= kMaxX && right != left;
  auto column = [&](int x, std::uint8_t mask) {
    paint.SetMask(mask);
    paint.Fill(ByteOffset(x, firstRow), 1, lastRow - firstRow + 1);
  };
  if (leftOn && rightOn && left / 8 == right / 8) {
    column(left, static_cast<std::uint8_t>(PixelBit(left) | PixelBit(right)));
    return;
  }
  if (leftOn && rightOn && right / 8 - left / 8 < 8) {
    // Both sides in one pass through the bytes from the one to the other,
    // those between them through an empty mask (an icon's frame: six bytes).
    std::array<std::uint8_t, 8> masks{};
    const int width = right / 8 - left / 8 + 1;
    masks[0] = PixelBit(left);
    masks[static_cast<std::size_t>(width - 1)] = PixelBit(right);
    paint.FillColumnsMasked(ByteOffset(left, firstRow), width, lastRow - firstRow + 1, vga::kBytesPerRow,
                            masks.data());
    return;
  }
  if (leftOn) column(left, PixelBit(left));
  if (rightOn) column(right, PixelBit(right));
}

void FillBox(ShellState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour) {
  PaintMode paint(*state.machine, colour);
  FillRectangle(paint, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void PaintBitRows(ShellState& state, int firstByte, int y, const std::uint8_t* masks, int bytes, int rows,
                  std::int16_t colour) {
  PaintMode paint(*state.machine, colour);
  if (bytes > 0 && rows > 0) paint.FillMasked(ByteOffset(firstByte * 8, y), bytes, rows, masks);
}

void PaintInkOnBox(ShellState& state, int firstByte, int y, std::uint8_t* bits, const std::uint8_t* boxMasks,
                   int bytes, int rows, std::int16_t inkColour, std::int16_t boxColour) {
  if (bytes <= 0 || rows <= 0) return;
  const auto ink = static_cast<std::uint8_t>(static_cast<unsigned>(inkColour) & 0x0Fu);
  const auto box = static_cast<std::uint8_t>(static_cast<unsigned>(boxColour) & 0x0Fu);
  // A plane whose bit is the same in both colours takes it by set/reset; the
  // others take the ink's bits, or their complement where only the box's colour
  // has the bit. Planes of both kinds at once need two passes.
  const auto samePlanes = static_cast<std::uint8_t>(~(ink ^ box) & 0x0F);
  const auto inkPlanes = static_cast<std::uint8_t>(ink & ~box & 0x0F);
  const auto boxPlanes = static_cast<std::uint8_t>(~ink & box & 0x0F);
  const std::uint16_t offset = ByteOffset(firstByte * 8, y);
  if (inkPlanes != 0 && boxPlanes != 0) {
    {
      PaintMode paint(*state.machine, boxColour);
      paint.FillColumnsMasked(offset, bytes, rows, vga::kBytesPerRow, boxMasks);
    }
    PaintMode paint(*state.machine, inkColour);
    paint.FillMasked(offset, bytes, rows, bits);
    return;
  }
  if (boxPlanes != 0) {
    for (int k = 0; k < bytes * rows; ++k) bits[k] = static_cast<std::uint8_t>(~bits[k]);
  }
  pc::Machine& machine = *state.machine;
  machine.Out(vga::kGraphicsIndex, vga::kSetReset);
  const std::uint8_t setReset = machine.In(vga::kGraphicsData);
  vga::SetMapMask(machine, 0x0F);
  vga::SetGraphicsRegister(machine, vga::kDataRotate, 0);
  vga::SetGraphicsRegister(machine, vga::kMode, 0);
  vga::SetGraphicsRegister(machine, vga::kSetReset, ink);
  vga::SetGraphicsRegister(machine, vga::kEnableSetReset, samePlanes);
  pc::VideoBlock block;
  block.offset = offset;
  block.width = bytes;
  block.rows = rows;
  block.stride = vga::kBytesPerRow;
  block.data = bits;
  block.dataStride = bytes;
  block.masks = boxMasks;
  block.maskStride = 0;
  block.readFirst = true;  // a byte's mask may be partial
  machine.WriteVideoBlock(block);
  vga::SetGraphicsRegister(machine, vga::kSetReset, setReset);
  vga::RestoreDefaults(machine);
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
