// Vga::WritePlanes: a planar image written into the four planes, one plane
// after the other as a program's loop writes it, but in one pass over the rows.
#include <array>
#include <cstring>

#include "pc/vga.h"

namespace kestran::pc {

namespace {
constexpr int kEnableSetReset = 1;
constexpr int kDataRotate = 3;
constexpr int kMode = 5;
constexpr int kBitMask = 8;
constexpr std::uint8_t kMapMaskIndex = 2;

template <int Function>
std::uint8_t Apply(std::uint8_t value, std::uint8_t latch) {
  if constexpr (Function == 1) return static_cast<std::uint8_t>(value & latch);
  if constexpr (Function == 2) return static_cast<std::uint8_t>(value | latch);
  if constexpr (Function == 3) return static_cast<std::uint8_t>(value ^ latch);
  return value;
}

using PlanePointers = std::array<std::uint8_t*, Vga::kPlanes>;

// Each plane's rows copied as they are (replace, every bit and no read).
// The block's fields are copied into locals first: a store into a plane
// could alias them, and the loops would read them again after every store.
void CopyFourPlanes(const VideoBlock& block, int planeStep, const PlanePointers& planes) {
  const int width = block.width;
  const int rows = block.rows;
  const int stride = block.stride;
  const int dataStride = block.dataStride;
  const std::size_t at = block.offset;
  std::uint8_t* p0 = planes[0] + at;
  std::uint8_t* p1 = planes[1] + at;
  std::uint8_t* p2 = planes[2] + at;
  std::uint8_t* p3 = planes[3] + at;
  const std::uint8_t* from = block.data;
  if (width == 4 && stride == 80 && dataStride == 16 && planeStep == 4) {
    // A 32-pixel tile on the 640-pixel screen, its four plane rows side by
    // side in each image row: fixed steps the compiler unrolls.
    for (int r = 0; r < rows; ++r, from += 16) {
      std::memcpy(p0, from, 4);
      std::memcpy(p1, from + 4, 4);
      std::memcpy(p2, from + 8, 4);
      std::memcpy(p3, from + 12, 4);
      p0 += 80;
      p1 += 80;
      p2 += 80;
      p3 += 80;
    }
    return;
  }
  const auto bytes = static_cast<std::size_t>(width);
  for (int r = 0; r < rows; ++r, from += dataStride) {
    std::memcpy(p0, from, bytes);
    std::memcpy(p1, from + planeStep, bytes);
    std::memcpy(p2, from + 2 * planeStep, bytes);
    std::memcpy(p3, from + 3 * planeStep, bytes);
    p0 += stride;
    p1 += stride;
    p2 += stride;
    p3 += stride;
  }
}

// What Vga::Write does to each plane for each byte in write mode 0 without
// rotation or set/reset: the data combined with the latch, through the mask;
// the latch is the byte itself when it is read first. A byte's result in a
// plane depends on nothing the other planes' writes change, so the four
// planes go together.
template <int Function, bool ReadFirst, bool Masks>
void BlendFourPlanes(const VideoBlock& block, int planeStep, const PlanePointers& planes,
                     const std::array<std::uint8_t, Vga::kPlanes>& latches, std::uint8_t fixedMask) {
  const int width = block.width;
  const int rows = block.rows;
  const int stride = block.stride;
  const int dataStride = block.dataStride;
  const int maskStride = block.maskStride;
  const std::size_t at = block.offset;
  std::uint8_t* to[Vga::kPlanes] = {planes[0] + at, planes[1] + at, planes[2] + at, planes[3] + at};
  const std::uint8_t* data = block.data;
  const std::uint8_t* masks = block.masks;
  const std::uint8_t fixed[Vga::kPlanes] = {latches[0], latches[1], latches[2], latches[3]};
  for (int r = 0; r < rows; ++r) {
    for (int p = 0; p < Vga::kPlanes; ++p) {
      std::uint8_t* row = to[p];
      const std::uint8_t* from = data + p * planeStep;
      for (int c = 0; c < width; ++c) {
        const std::uint8_t latch = ReadFirst ? row[c] : fixed[p];
        const std::uint8_t mask = Masks ? masks[c] : fixedMask;
        const std::uint8_t value = Apply<Function>(from[c], latch);
        row[c] = static_cast<std::uint8_t>((value & mask) | (latch & ~mask));
      }
      to[p] += stride;
    }
    data += dataStride;
    if constexpr (Masks) masks += maskStride;
  }
}

// The same for a narrow block whose bytes are each read first through
// their own masks (an image put at any x: four or five bytes a row), a
// plane's row at a time as one word of `Width` bytes.
template <int Function, int Width>
void BlendFourPlanesNarrow(const VideoBlock& block, int planeStep, const PlanePointers& planes) {
  static_assert(Width == 4 || Width == 5);
  const int rows = block.rows;
  const int stride = block.stride;
  const int dataStride = block.dataStride;
  const int maskStride = block.maskStride;
  const std::size_t at = block.offset;
  std::uint8_t* p0 = planes[0] + at;
  std::uint8_t* p1 = planes[1] + at;
  std::uint8_t* p2 = planes[2] + at;
  std::uint8_t* p3 = planes[3] + at;
  const std::uint8_t* data = block.data;
  const std::uint8_t* masks = block.masks;
  const auto step = static_cast<std::size_t>(planeStep);
  // A word from its four low bytes and, for a fifth, one more (built in
  // registers: a word put together in memory from two stores reads back slowly).
  auto load = [](const std::uint8_t* from) {
    std::uint32_t low = 0;
    std::memcpy(&low, from, 4);
    std::uint64_t word = low;
    if constexpr (Width == 5) word |= static_cast<std::uint64_t>(from[4]) << 32;
    return word;
  };
  auto store = [](std::uint8_t* to, std::uint64_t word) {
    const auto low = static_cast<std::uint32_t>(word);
    std::memcpy(to, &low, 4);
    if constexpr (Width == 5) to[4] = static_cast<std::uint8_t>(word >> 32);
  };
  auto blend = [&](std::uint8_t* to, const std::uint8_t* from, std::uint64_t mask) {
    const std::uint64_t latch = load(to);
    std::uint64_t value = load(from);
    if constexpr (Function == 1) value &= latch;
    if constexpr (Function == 2) value |= latch;
    if constexpr (Function == 3) value ^= latch;
    const std::uint64_t result = (value & mask) | (latch & ~mask);
    store(to, result);
  };
  for (int r = 0; r < rows; ++r) {
    const std::uint64_t mask = load(masks);
    blend(p0, data, mask);
    blend(p1, data + step, mask);
    blend(p2, data + 2 * step, mask);
    blend(p3, data + 3 * step, mask);
    p0 += stride;
    p1 += stride;
    p2 += stride;
    p3 += stride;
    data += dataStride;
    masks += maskStride;
  }
}

template <int Function>
void BlendFourPlanesNarrowBy(int width, const VideoBlock& block, int planeStep, const PlanePointers& planes) {
  width == 5 ? BlendFourPlanesNarrow<Function, 5>(block, planeStep, planes)
             : BlendFourPlanesNarrow<Function, 4>(block, planeStep, planes);
}

template <int Function, bool ReadFirst>
void BlendFourPlanesWith(bool masks, const VideoBlock& block, int planeStep, const PlanePointers& planes,
                         const std::array<std::uint8_t, Vga::kPlanes>& latches, std::uint8_t fixedMask) {
  masks ? BlendFourPlanes<Function, ReadFirst, true>(block, planeStep, planes, latches, fixedMask)
        : BlendFourPlanes<Function, ReadFirst, false>(block, planeStep, planes, latches, fixedMask);
}

template <bool ReadFirst>
void BlendFourPlanesBy(int function, bool masks, const VideoBlock& block, int planeStep, const PlanePointers& planes,
                       const std::array<std::uint8_t, Vga::kPlanes>& latches, std::uint8_t fixedMask) {
  switch (function) {
    case 1: BlendFourPlanesWith<1, ReadFirst>(masks, block, planeStep, planes, latches, fixedMask); break;
    case 2: BlendFourPlanesWith<2, ReadFirst>(masks, block, planeStep, planes, latches, fixedMask); break;
    case 3: BlendFourPlanesWith<3, ReadFirst>(masks, block, planeStep, planes, latches, fixedMask); break;
    default: BlendFourPlanesWith<0, ReadFirst>(masks, block, planeStep, planes, latches, fixedMask); break;
  }
}

}  // namespace

void Vga::SelectPlane(int plane) {
  OutPort(0x3C4, kMapMaskIndex);
  OutPort(0x3C5, static_cast<std::uint8_t>(1u << plane));
}

void Vga::WritePlanesByBytes(const VideoBlock& block, int planeStep) {
  for (int p = 0; p < kPlanes; ++p) {
    SelectPlane(p);
    VideoBlock plane = block;
    if (plane.data != nullptr) plane.data += p * planeStep;
    if (plane.width > 0 && plane.rows > 0) WriteBlockByBytes(plane);
  }
}

// All four planes a row at a time; false when the registers or the block need the plane-by-plane loop.
bool Vga::WritePlanesByRows(const VideoBlock& block, int planeStep) {
  if (block.data == nullptr) return false;
  if ((graphics_[kMode] & 3) != 0 || (graphics_[kDataRotate] & 7) != 0 || (graphics_[kEnableSetReset] & 0x0F) != 0) {
    return false;
  }
  if (block.stride < block.width) return false;  // bytes written twice
  const int last = block.offset + (block.rows - 1) * block.stride + block.width - 1;
  if (last >= kPlaneSize) return false;  // wraps round the planes

  const PlanePointers planes{planes_[0].data(), planes_[1].data(), planes_[2].data(), planes_[3].data()};
  const int function = graphics_[kDataRotate] >> 3 & 3;
  const std::uint8_t fixedMask = graphics_[kBitMask];
  const bool masks = block.masks != nullptr;
  const auto lastOffset = static_cast<std::size_t>(last);
  // The last read of the loop comes in plane 3's pass: planes 0 to 2 are
  // written by then, plane 3 not yet.
  const std::uint8_t lastOfPlane3 = planes_[3][lastOffset];
  if (function == 0 && !masks && fixedMask == 0xFF) {
    CopyFourPlanes(block, planeStep, planes);
  } else if (block.readFirst && masks && (block.width == 4 || block.width == 5)) {
    switch (function) {
      case 1: BlendFourPlanesNarrowBy<1>(block.width, block, planeStep, planes); break;
      case 2: BlendFourPlanesNarrowBy<2>(block.width, block, planeStep, planes); break;
      case 3: BlendFourPlanesNarrowBy<3>(block.width, block, planeStep, planes); break;
      default: BlendFourPlanesNarrowBy<0>(block.width, block, planeStep, planes); break;
    }
  } else if (block.readFirst) {
    BlendFourPlanesBy<true>(function, masks, block, planeStep, planes, latches_, fixedMask);
  } else {
    BlendFourPlanesBy<false>(function, masks, block, planeStep, planes, latches_, fixedMask);
  }
  // What the loop leaves behind: plane 3 selected, the latches of its last
  // read, the last mask in the bit mask register.
  sequencerIndex_ = kMapMaskIndex;
  mapMask_ = 0x08;
  if (block.readFirst) latches_ = {planes_[0][lastOffset], planes_[1][lastOffset], planes_[2][lastOffset], lastOfPlane3};
  if (masks) {
    graphicsIndex_ = kBitMask;
    graphics_[kBitMask] = block.masks[(block.rows - 1) * block.maskStride + block.width - 1];
  }
  TouchBlock(block, last);
  return true;
}

void Vga::WritePlanes(const VideoBlock& block, int planeStep) {
  if (block.width > 0 && block.rows > 0 && WritePlanesByRows(block, planeStep)) return;
  for (int p = 0; p < kPlanes; ++p) {
    SelectPlane(p);
    VideoBlock plane = block;
    if (plane.data != nullptr) plane.data += p * planeStep;
    WriteBlock(plane);
  }
}

}  // namespace kestran::pc
