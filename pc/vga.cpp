/*
 * Emulates the VGA's four memory planes with the latches and registers that sit between them and
 * the processor. A read loads one byte of every plane into the latches, and a later write mixes
 * its data with them as the write mode, logic function, bit mask and map mask say, so the order of
 * reads, register settings and writes matters. Writes also stamp the rows they touch with a
 * generation number, from which RowsChangedSince tells a viewer what to redraw.
 */
#include "pc/vga.h"

#include <algorithm>

namespace kestran::pc {

namespace {
constexpr int kSetReset = 0;
constexpr int kEnableSetReset = 1;
constexpr int kColourCompare = 2;
constexpr int kDataRotate = 3;
constexpr int kReadMapSelect = 4;
constexpr int kMode = 5;
constexpr int kColourDontCare = 7;
constexpr int kBitMask = 8;
constexpr std::uint8_t kMapMaskIndex = 2;

std::uint8_t RotateRight(std::uint8_t value, int count) {
  count &= 7;
  if (count == 0) return value;
  return static_cast<std::uint8_t>((value >> count) | (value << (8 - count)));
}
}  // namespace

Vga::Vga() {
  for (auto& plane : planes_) plane.resize(kPlaneSize);
  Reset();
}

// The registers that must not be zero are set after the fill: with a map mask of 0 no plane would
// take a write, and with a bit mask of 0 modes 0, 2 and 3 would store only the latches.
void Vga::Reset() {
  for (auto& plane : planes_) std::fill(plane.begin(), plane.end(), std::uint8_t{0});
  latches_.fill(0);
  graphics_.fill(0);
  graphics_[kColourDontCare] = 0x0F;
  graphics_[kBitMask] = 0xFF;
  mapMask_ = 0x0F;
  Touch();  // the picture changed, though no byte was written
}

// The generation advances only on the first change after a look, so all writes between two looks
// share one number. Without that step, a row changed after the look would keep a stamp the viewer
// has already seen.
void Vga::Touch(int first, int last) {
  if (looked_) {
    ++generation_;
    looked_ = false;
  }
  first = std::max(first, 0);
  last = std::min(last, kPlaneSize - 1);
  if (first > last) return;
  std::fill(rowGenerations_.begin() + first / kRowBytes, rowGenerations_.begin() + last / kRowBytes + 1, generation_);
}

// Gives one span from the first to the last changed row, including unchanged rows between them:
// changes in rows 3 and 10 give 3 to 10.
Vga::RowSpan Vga::RowsChangedSince(std::uint64_t seen) const {
  looked_ = true;
  RowSpan changed;
  for (int row = 0; row < kRows; ++row) {
    if (rowGenerations_[static_cast<std::size_t>(row)] <= seen) continue;
    if (changed.first > changed.last) changed.first = row;
    changed.last = row;
  }
  return changed;
}

std::uint8_t Vga::Read(std::uint16_t offset) {
  // All four latches are loaded in either read mode, because the next write may need them.
  for (int p = 0; p < kPlanes; ++p) latches_[static_cast<std::size_t>(p)] = planes_[static_cast<std::size_t>(p)][offset];
  if ((graphics_[kMode] & 0x08) == 0) {
    return latches_[graphics_[kReadMapSelect] & 3];
  }
  // Read mode 1: a 1 for each pixel whose colour matches the compare colour
  // in the planes that are not "don't care".
  std::uint8_t result = 0xFF;
  for (int p = 0; p < kPlanes; ++p) {
    if ((graphics_[kColourDontCare] >> p & 1) == 0) continue;
    const std::uint8_t want = (graphics_[kColourCompare] >> p & 1) ? 0xFF : 0x00;
    // The xor has a 1 where the plane differs from the wanted bit, and such pixels are cleared
    // from the result. With no plane taking part the result stays FFh.
    result = static_cast<std::uint8_t>(result & ~(latches_[static_cast<std::size_t>(p)] ^ want));
  }
  return result;
}

std::uint8_t Vga::Combine(int plane, std::uint8_t value) const {
  const std::uint8_t latch = latches_[static_cast<std::size_t>(plane)];
  switch (graphics_[kDataRotate] >> 3 & 3) {
    case 1: value = static_cast<std::uint8_t>(value & latch); break;
    case 2: value = static_cast<std::uint8_t>(value | latch); break;
    case 3: value = static_cast<std::uint8_t>(value ^ latch); break;
    default: break;
  }
  return value;
}

void Vga::Write(std::uint16_t offset, std::uint8_t data) {
  Store(offset, data);
  Touch(offset, offset);
}

// Changes the planes without stamping rows; the caller must call Touch afterwards, which lets
// WriteBlock do it once a row.
void Vga::Store(std::uint16_t offset, std::uint8_t data) {
  const int writeMode = graphics_[kMode] & 3;
  std::uint8_t bitMask = graphics_[kBitMask];
  const std::uint8_t rotated = RotateRight(data, graphics_[kDataRotate] & 7);
  // In mode 3 the rotated data only narrows the bit mask; the colour comes from set/reset.
  if (writeMode == 3) bitMask = static_cast<std::uint8_t>(bitMask & rotated);
  for (int p = 0; p < kPlanes; ++p) {
    if ((mapMask_ >> p & 1) == 0) continue;
    const auto plane = static_cast<std::size_t>(p);
    std::uint8_t result = 0;
    if (writeMode == 1) {
      result = latches_[plane];
    } else {
      std::uint8_t value = 0;
      if (writeMode == 0) {
        value = (graphics_[kEnableSetReset] >> p & 1) ? ((graphics_[kSetReset] >> p & 1) ? 0xFF : 0x00) : rotated;
      } else if (writeMode == 2) {
        value = (data >> p & 1) ? 0xFF : 0x00;
      } else {
        value = (graphics_[kSetReset] >> p & 1) ? 0xFF : 0x00;
      }
      value = Combine(p, value);
      // Bits outside the mask come from the latch, not from the byte now in the plane, so keeping
      // the old pixels needs a read of the same offset first. Mask F0h, value FFh and latch 0Ah
      // give FAh.
      result = static_cast<std::uint8_t>((value & bitMask) | (latches_[plane] & ~bitMask));
    }
    planes_[plane][offset] = result;
  }
}

void Vga::WriteRun(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) Write(offset++, byte);
}

void Vga::WriteBlock(const VideoBlock& block) {
  for (int r = 0; r < block.rows; ++r) {
    const int rowStart = block.offset + r * block.stride;
    for (int c = 0; c < block.width; ++c) {
      const auto at = static_cast<std::uint16_t>(rowStart + c);
      if (block.masks != nullptr) {
        // Goes through the same registers as port writes would, so the last mask stays in force
        // after the block.
        graphicsIndex_ = kBitMask;
        graphics_[kBitMask] = block.masks[r * block.maskStride + c];
      }
      if (block.readFirst) static_cast<void>(Read(at));
      Store(at, block.data != nullptr ? block.data[r * block.dataStride + c] : block.value);
    }
    // The row's bytes changed (each on its own where the row runs round the
    // end of the planes).
    if (block.width <= 0) continue;
    const int first = rowStart & (kPlaneSize - 1);
    if (first + block.width <= kPlaneSize) {
      Touch(first, first + block.width - 1);
    } else {
      // Touch clamps its range and does not wrap, so one call would miss the bytes at the start of
      // the planes.
      for (int c = 0; c < block.width; ++c) Touch((first + c) & (kPlaneSize - 1), (first + c) & (kPlaneSize - 1));
    }
  }
}

void Vga::SelectPlane(int plane) {
  OutPort(0x3C4, kMapMaskIndex);
  OutPort(0x3C5, static_cast<std::uint8_t>(1u << plane));
}

// The map mask is left on plane 3 alone afterwards. A block without data writes its single value
// to each plane.
void Vga::WritePlanes(const VideoBlock& block, int planeStep) {
  for (int p = 0; p < kPlanes; ++p) {
    SelectPlane(p);
    VideoBlock plane = block;
    if (plane.data != nullptr) plane.data += p * planeStep;
    WriteBlock(plane);
  }
}

std::uint8_t Vga::InPort(std::uint16_t port) const {
  switch (port) {
    case 0x3C4: return sequencerIndex_;
    case 0x3C5: return (sequencerIndex_ & 7) == 2 ? mapMask_ : 0;
    case 0x3CE: return graphicsIndex_;
    case 0x3CF: return graphics_[graphicsIndex_];
    default: return 0xFF;
  }
}

}  // namespace kestran::pc
