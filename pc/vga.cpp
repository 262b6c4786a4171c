#include "pc/vga.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>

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

std::uint8_t RotateRight(std::uint8_t value, int count) {
  count &= 7;
  if (count == 0) return value;
  return static_cast<std::uint8_t>((value >> count) | (value << (8 - count)));
}
}  // namespace

void Vga::FreePlanes::operator()(PlaneMemory* planes) const { ::munmap(planes, kPlanesBytes); }

Vga::Vga() {
  // Straight from the system, as the machine's megabyte: zero pages until written.
  void* bytes = ::mmap(nullptr, kPlanesBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
  planes_.reset(static_cast<PlaneMemory*>(bytes));
  Reset();
}

void Vga::Reset() {
  // Every written page back to the system: the planes read as zero again and
  // take no room until the new mode writes them.
#ifdef __linux__
  const bool cleared = ::madvise(planes_.get(), kPlanesBytes, MADV_DONTNEED) == 0;
#else
  const bool cleared = false;  // elsewhere the pages may keep their bytes
#endif
  if (!cleared) {
    for (int p = 0; p < kPlanes; ++p) planes_[static_cast<std::size_t>(p)].bytes.fill(0);
  }
  latches_.fill(0);
  graphics_.fill(0);
  graphics_[kColourDontCare] = 0x0F;
  graphics_[kBitMask] = 0xFF;
  mapMask_ = 0x0F;
  Touch();
}

void Vga::NewGenerationIfLooked() {
  if (!looked_) return;
  ++generation_;
  looked_ = false;
  stampedFirst_ = 0;
  stampedLast_ = -1;
  spans_[generation_ % kSpanHistory] = {};
}

void Vga::Touch(int first, int last) {
  NewGenerationIfLooked();
  first = std::max(first, 0);
  last = std::min(last, kPlaneSize - 1);
  if (first > last) return;
  const int firstRow = first / kRowBytes;
  const int lastRow = last / kRowBytes;
  if (firstRow == lastRow) {
    Stamp(firstRow, lastRow, first % kRowBytes, last % kRowBytes);
  } else {
    Stamp(firstRow, lastRow, 0, kRowBytes - 1);
  }
}

void Vga::TouchBlock(const VideoBlock& block, int last) {
  const int column = block.offset % kRowBytes;
  if (block.stride != kRowBytes || column + block.width > kRowBytes || last >= kPlaneSize) {
    Touch(block.offset, last);
    return;
  }
  NewGenerationIfLooked();
  Stamp(block.offset / kRowBytes, last / kRowBytes, column, column + block.width - 1);
}

void Vga::Stamp(int firstRow, int lastRow, int firstByte, int lastByte) {
  RowSpan& span = spans_[generation_ % kSpanHistory];
  span = span.first > span.last
             ? RowSpan{firstRow, lastRow, firstByte, lastByte}
             : RowSpan{std::min(span.first, firstRow), std::max(span.last, lastRow), std::min(span.firstByte, firstByte),
                       std::max(span.lastByte, lastByte)};
  if (firstRow >= stampedFirst_ && lastRow <= stampedLast_) return;
  std::fill(rowGenerations_.begin() + firstRow, rowGenerations_.begin() + lastRow + 1, generation_);
  stampedFirst_ = firstRow;
  stampedLast_ = lastRow;
}

Vga::RowSpan Vga::RowsChangedSince(std::uint64_t seen) const {
  looked_ = true;
  if (seen >= generation_) return {};
  constexpr int kLastRow = (kPlaneSize - 1) / kRowBytes;
  if (generation_ - seen > kSpanHistory) return {0, kLastRow};
  RowSpan changed;
  for (std::uint64_t g = seen + 1; g <= generation_; ++g) {
    const RowSpan& span = spans_[g % kSpanHistory];
    if (span.first > span.last) continue;
    changed = changed.first > changed.last
                  ? span
                  : RowSpan{std::min(changed.first, span.first), std::max(changed.last, span.last),
                            std::min(changed.firstByte, span.firstByte), std::max(changed.lastByte, span.lastByte)};
  }
  return changed;
}

std::uint8_t Vga::Read(std::uint16_t offset) {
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
  const int writeMode = graphics_[kMode] & 3;
  std::uint8_t bitMask = graphics_[kBitMask];
  const std::uint8_t rotated = RotateRight(data, graphics_[kDataRotate] & 7);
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
      result = static_cast<std::uint8_t>((value & bitMask) | (latches_[plane] & ~bitMask));
    }
    planes_[plane][offset] = result;
  }
  Touch(offset, offset);
}

void Vga::WriteRun(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
  const bool plainCopy = (graphics_[kMode] & 3) == 0 && graphics_[kEnableSetReset] == 0 &&
                         graphics_[kDataRotate] == 0 && graphics_[kBitMask] == 0xFF;
  if (plainCopy && offset + bytes.size() <= kPlaneSize) {
    for (int p = 0; p < kPlanes; ++p) {
      if ((mapMask_ >> p & 1) == 0) continue;
      std::memcpy(planes_[static_cast<std::size_t>(p)].data() + offset, bytes.data(), bytes.size());
    }
    Touch(offset, static_cast<int>(offset + bytes.size()) - 1);
    return;
  }
  for (std::uint8_t byte : bytes) Write(offset++, byte);
}

namespace {

// Where a plane's data comes from in a block write.
enum class Source { Constant, Bytes, BytePlaneBit };

template <int Function>
std::uint8_t ApplyFunction(std::uint8_t value, std::uint8_t latch) {
  if constexpr (Function == 1) return static_cast<std::uint8_t>(value & latch);
  if constexpr (Function == 2) return static_cast<std::uint8_t>(value | latch);
  if constexpr (Function == 3) return static_cast<std::uint8_t>(value ^ latch);
  return value;
}

struct PlaneWrite {
  std::uint8_t* plane;
  std::uint8_t constant;  // Source::Constant
  int bit;                // Source::BytePlaneBit
  std::uint8_t latch;     // the latch when the bytes are not read first
  std::uint8_t mask;      // the bit mask when there are no masks
};

// One plane of a block: what Vga::Write does to it for each byte, a row at a time.
// Each kind a function of its own, not inlined into the block write: a
// session runs a few of the 48, and only those need be in memory.
template <int Function, bool ReadFirst, Source From, bool Masks>
[[gnu::noinline]] void BlendPlane(const VideoBlock& block, const PlaneWrite& write) {
  // Everything in locals: a store into the plane could alias the block's fields.
  const int width = block.width;
  const int rows = block.rows;
  const int stride = block.stride;
  const int dataStride = block.dataStride;
  const int maskStride = block.maskStride;
  const int bit = write.bit;
  const std::uint8_t constant = write.constant;
  const std::uint8_t fixedLatch = write.latch;
  const std::uint8_t fixedMask = write.mask;
  std::uint8_t* to = write.plane + block.offset;
  const std::uint8_t* data = block.data;
  const std::uint8_t* masks = block.masks;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < width; ++c) {
      const std::uint8_t latch = ReadFirst ? to[c] : fixedLatch;
      std::uint8_t value = constant;
      if constexpr (From == Source::Bytes) value = data[c];
      if constexpr (From == Source::BytePlaneBit) value = static_cast<std::uint8_t>(-(data[c] >> bit & 1));
      value = ApplyFunction<Function>(value, latch);
      const std::uint8_t mask = Masks ? masks[c] : fixedMask;
      to[c] = static_cast<std::uint8_t>((value & mask) | (latch & ~mask));
    }
    to += stride;
    if constexpr (From != Source::Constant) data += dataStride;
    if constexpr (Masks) masks += maskStride;
  }
}

template <int Function, bool ReadFirst>
void BlendPlaneFrom(const VideoBlock& block, const PlaneWrite& write, Source from) {
  const bool masks = block.masks != nullptr;
  switch (from) {
    case Source::Constant:
      masks ? BlendPlane<Function, ReadFirst, Source::Constant, true>(block, write)
            : BlendPlane<Function, ReadFirst, Source::Constant, false>(block, write);
      break;
    case Source::Bytes:
      masks ? BlendPlane<Function, ReadFirst, Source::Bytes, true>(block, write)
            : BlendPlane<Function, ReadFirst, Source::Bytes, false>(block, write);
      break;
    case Source::BytePlaneBit:
      masks ? BlendPlane<Function, ReadFirst, Source::BytePlaneBit, true>(block, write)
            : BlendPlane<Function, ReadFirst, Source::BytePlaneBit, false>(block, write);
      break;
  }
}

template <bool ReadFirst>
void BlendPlaneWith(int function, const VideoBlock& block, const PlaneWrite& write, Source from) {
  switch (function) {
    case 1: BlendPlaneFrom<1, ReadFirst>(block, write, from); break;
    case 2: BlendPlaneFrom<2, ReadFirst>(block, write, from); break;
    case 3: BlendPlaneFrom<3, ReadFirst>(block, write, from); break;
    default: BlendPlaneFrom<0, ReadFirst>(block, write, from); break;
  }
}

// A row is painted in whole words of 8 bytes, then 4, 2 and 1 for the rest.
// (The words do not overlap: a load of bytes just stored in another word
// would wait for the store.)
template <typename Word>
Word Broadcast(std::uint8_t byte) {
  return static_cast<Word>(static_cast<Word>(~Word{0}) / 0xFF * byte);
}

template <typename Word>
Word LoadWord(const std::uint8_t* from) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

struct FourPlanes {
  std::uint8_t* plane[4];
};

// The bytes from column c of one row in all four planes, in one word each.
// The four loads come before the four stores: the planes lie 64 KiB apart,
// and a load at the same place in the next plane as a store just made waits
// for that store (the processor matches addresses by their low bits first).
template <typename Word, bool Masks>
void PaintFourWords(const FourPlanes& rows, int c, const std::uint8_t* masks, std::uint8_t fixedMask,
                    const std::array<std::uint8_t, 4>& constants) {
  const Word m = Masks ? LoadWord<Word>(masks + c) : Broadcast<Word>(fixedMask);
  const auto keep = static_cast<Word>(~m);
  Word v[4];
  for (int p = 0; p < 4; ++p) v[p] = LoadWord<Word>(rows.plane[p] + c);
  for (int p = 0; p < 4; ++p) {
    v[p] = static_cast<Word>((v[p] & keep) | (Broadcast<Word>(constants[static_cast<std::size_t>(p)]) & m));
  }
  for (int p = 0; p < 4; ++p) std::memcpy(rows.plane[p] + c, &v[p], sizeof(Word));
}

template <bool Masks>
void PaintRow(const FourPlanes& rows, int width, const std::uint8_t* masks, std::uint8_t fixedMask,
              const std::array<std::uint8_t, 4>& constants) {
  int c = 0;
  for (; c + 8 <= width; c += 8) PaintFourWords<std::uint64_t, Masks>(rows, c, masks, fixedMask, constants);
  if ((width & 4) != 0) {
    PaintFourWords<std::uint32_t, Masks>(rows, c, masks, fixedMask, constants);
    c += 4;
  }
  if ((width & 2) != 0) {
    PaintFourWords<std::uint16_t, Masks>(rows, c, masks, fixedMask, constants);
    c += 2;
  }
  if ((width & 1) != 0) PaintFourWords<std::uint8_t, Masks>(rows, c, masks, fixedMask, constants);
}

// All four planes painted in one pass with constants, each byte read first,
// the function replace: what drawing in a colour does (write mode 2, or
// set/reset), a mask at a time.
template <bool Masks>
void PaintFourPlanes(const VideoBlock& block, std::array<std::uint8_t*, 4> planes,
                     std::array<std::uint8_t, 4> constants, std::uint8_t fixedMask) {
  const int width = block.width;
  const int rows = block.rows;
  const auto stride = static_cast<std::ptrdiff_t>(block.stride);
  const int maskStride = block.maskStride;
  const std::uint8_t* masks = block.masks;
  FourPlanes row{{planes[0] + block.offset, planes[1] + block.offset, planes[2] + block.offset,
                  planes[3] + block.offset}};
  for (int r = 0; r < rows; ++r) {
    PaintRow<Masks>(row, width, masks, fixedMask, constants);
    for (std::uint8_t*& plane : row.plane) plane += stride;
    if constexpr (Masks) masks += maskStride;
  }
}

// The bytes from column c of one row in all four planes, each plane taking
// either its constant (set/reset) or the data through the mask.
template <typename Word, bool Masks>
void BlendFourWords(const FourPlanes& rows, int c, const std::uint8_t* data, const std::uint8_t* masks,
                    std::uint8_t fixedMask, const std::array<std::uint8_t, 4>& constants, std::uint8_t fromConstant) {
  const Word m = Masks ? LoadWord<Word>(masks + c) : Broadcast<Word>(fixedMask);
  const Word d = LoadWord<Word>(data + c);
  const auto keep = static_cast<Word>(~m);
  Word v[4];
  for (int p = 0; p < 4; ++p) v[p] = LoadWord<Word>(rows.plane[p] + c);
  for (int p = 0; p < 4; ++p) {
    const Word source = (fromConstant >> p & 1) != 0 ? Broadcast<Word>(constants[static_cast<std::size_t>(p)]) : d;
    v[p] = static_cast<Word>((v[p] & keep) | (source & m));
  }
  for (int p = 0; p < 4; ++p) std::memcpy(rows.plane[p] + c, &v[p], sizeof(Word));
}

// All four planes from the data in one pass, each byte read first, the
// function replace, no rotation: write mode 0 with set/reset on the planes
// in `fromConstant` (drawing in two colours at once).
template <bool Masks>
void BlendFourPlanes(const VideoBlock& block, std::array<std::uint8_t*, 4> planes, std::array<std::uint8_t, 4> constants,
                     std::uint8_t fromConstant, std::uint8_t fixedMask) {
  const int width = block.width;
  const auto stride = static_cast<std::ptrdiff_t>(block.stride);
  const std::uint8_t* data = block.data;
  const std::uint8_t* masks = block.masks;
  FourPlanes row{{planes[0] + block.offset, planes[1] + block.offset, planes[2] + block.offset,
                  planes[3] + block.offset}};
  for (int r = 0; r < block.rows; ++r) {
    int c = 0;
    for (; c + 8 <= width; c += 8) {
      BlendFourWords<std::uint64_t, Masks>(row, c, data, masks, fixedMask, constants, fromConstant);
    }
    if ((width & 4) != 0) {
      BlendFourWords<std::uint32_t, Masks>(row, c, data, masks, fixedMask, constants, fromConstant);
      c += 4;
    }
    if ((width & 2) != 0) {
      BlendFourWords<std::uint16_t, Masks>(row, c, data, masks, fixedMask, constants, fromConstant);
      c += 2;
    }
    if ((width & 1) != 0) BlendFourWords<std::uint8_t, Masks>(row, c, data, masks, fixedMask, constants, fromConstant);
    for (std::uint8_t*& plane : row.plane) plane += stride;
    data += block.dataStride;
    if constexpr (Masks) masks += block.maskStride;
  }
}

// One byte a plane over every byte of the block, whatever was there.
void StoreFourPlanes(const VideoBlock& block, std::array<std::uint8_t*, 4> planes, std::array<std::uint8_t, 4> bytes) {
  // Storing is painting through a full mask: the same words, overlapping at the end of a row.
  VideoBlock full = block;
  full.masks = nullptr;
  PaintFourPlanes<false>(full, planes, bytes, 0xFF);
}

// (The block's fields are copied into locals first: a store into the plane
// could alias them, and the loops would read them again after every store.)
void CopyRows(const VideoBlock& block, std::uint8_t* plane) {
  const int width = block.width;
  const int rows = block.rows;
  const int stride = block.stride;
  const int dataStride = block.dataStride;
  std::uint8_t* to = plane + block.offset;
  const std::uint8_t* from = block.data;
  if (stride == width && dataStride == width) {  // one run on both sides
    std::memcpy(to, from, static_cast<std::size_t>(width * rows));
    return;
  }
  if (width == 4 && stride == 80 && dataStride == 16) {
    // A tile's plane on the 640-pixel screen: fixed steps the compiler can unroll.
    for (int r = 0; r < rows; ++r, to += 80, from += 16) std::memcpy(to, from, 4);
    return;
  }
  if (width == 4) {  // a tile's row: one store
    for (int r = 0; r < rows; ++r, to += stride, from += dataStride) std::memcpy(to, from, 4);
    return;
  }
  for (int r = 0; r < rows; ++r, to += stride, from += dataStride) {
    std::memcpy(to, from, static_cast<std::size_t>(width));
  }
}

void FillRows(const VideoBlock& block, std::uint8_t* plane, std::uint8_t value) {
  const int width = block.width;
  const int rows = block.rows;
  const int stride = block.stride;
  std::uint8_t* to = plane + block.offset;
  if (stride == width) {  // whole rows of the screen: one run
    std::memset(to, value, static_cast<std::size_t>(width * rows));
    return;
  }
  if (width == 1) {  // a column
    for (int r = 0; r < rows; ++r, to += stride) *to = value;
    return;
  }
  for (int r = 0; r < rows; ++r, to += stride) std::memset(to, value, static_cast<std::size_t>(width));
}

}  // namespace

void Vga::WriteBlockByBytes(const VideoBlock& block) {
  for (int r = 0; r < block.rows; ++r) {
    for (int c = 0; c < block.width; ++c) {
      const auto at = static_cast<std::uint16_t>(block.offset + r * block.stride + c);
      if (block.masks != nullptr) {
        graphicsIndex_ = kBitMask;
        graphics_[kBitMask] = block.masks[r * block.maskStride + c];
      }
      if (block.readFirst) static_cast<void>(Read(at));
      Write(at, block.data != nullptr ? block.data[r * block.dataStride + c] : block.value);
    }
  }
}

// The rows at a time; false when the block or the registers need the byte loop.
bool Vga::WriteBlockByRows(const VideoBlock& block) {
  const int writeMode = graphics_[kMode] & 3;
  const bool rotated = (graphics_[kDataRotate] & 7) != 0;
  if (writeMode == 1 || writeMode == 3 || (writeMode == 0 && rotated && block.data != nullptr)) return false;
  if (block.stride < block.width) return false;  // bytes written twice
  const int last = block.offset + (block.rows - 1) * block.stride + block.width - 1;
  if (last >= kPlaneSize) return false;  // wraps round the plane

  const int function = graphics_[kDataRotate] >> 3 & 3;
  const auto lastOffset = static_cast<std::size_t>(last);
  std::array<std::uint8_t, kPlanes> lastBytes{};
  if (block.readFirst) {
    for (int p = 0; p < kPlanes; ++p) lastBytes[static_cast<std::size_t>(p)] = planes_[static_cast<std::size_t>(p)][lastOffset];
  }
  const std::uint8_t rotatedValue = RotateRight(block.value, graphics_[kDataRotate] & 7);
  // What a byte's write gives plane p before the function and the bit mask.
  auto planeConstant = [&](int p) -> std::uint8_t {
    const bool setReset = writeMode == 2 || (graphics_[kEnableSetReset] >> p & 1) != 0;
    const std::uint8_t bits = writeMode == 2 ? block.value : graphics_[kSetReset];
    return setReset ? ((bits >> p & 1) ? 0xFF : 0x00) : rotatedValue;
  };
  std::array<std::uint8_t*, kPlanes> planes{planes_[0].data(), planes_[1].data(), planes_[2].data(),
                                           planes_[3].data()};
  const bool constantsOnly = mapMask_ == 0x0F && block.data == nullptr;
  if (constantsOnly && function == 0 && block.readFirst) {
    // Drawing in a colour: every plane takes a constant through the masks.
    std::array<std::uint8_t, kPlanes> constants{};
    for (int p = 0; p < kPlanes; ++p) constants[static_cast<std::size_t>(p)] = planeConstant(p);
    if (block.masks != nullptr) {
      PaintFourPlanes<true>(block, planes, constants, graphics_[kBitMask]);
    } else {
      PaintFourPlanes<false>(block, planes, constants, graphics_[kBitMask]);
    }
  } else if (mapMask_ == 0x0F && writeMode == 0 && !rotated && function == 0 && block.data != nullptr &&
             block.readFirst) {
    // Drawing from data in one pass: each plane takes the data, or its set/reset bit where enabled.
    std::array<std::uint8_t, kPlanes> constants{};
    for (int p = 0; p < kPlanes; ++p) constants[static_cast<std::size_t>(p)] = (graphics_[kSetReset] >> p & 1) ? 0xFF : 0x00;
    const auto fromConstant = static_cast<std::uint8_t>(graphics_[kEnableSetReset] & 0x0F);
    if (block.masks != nullptr) {
      BlendFourPlanes<true>(block, planes, constants, fromConstant, graphics_[kBitMask]);
    } else {
      BlendFourPlanes<false>(block, planes, constants, fromConstant, graphics_[kBitMask]);
    }
  } else if (constantsOnly && block.masks == nullptr && !block.readFirst && block.stride != block.width) {
    // Every byte of a plane becomes the same, from the fixed latches: a box
    // narrower than the screen, stored in all four planes a row at a time.
    std::array<std::uint8_t, kPlanes> bytes{};
    const std::uint8_t mask = graphics_[kBitMask];
    for (int p = 0; p < kPlanes; ++p) {
      const auto plane = static_cast<std::size_t>(p);
      bytes[plane] = static_cast<std::uint8_t>((Combine(p, planeConstant(p)) & mask) | (latches_[plane] & ~mask));
    }
    StoreFourPlanes(block, planes, bytes);
  } else {
    for (int p = 0; p < kPlanes; ++p) {
      if ((mapMask_ >> p & 1) == 0) continue;
      const auto plane = static_cast<std::size_t>(p);
      PlaneWrite write{planes_[plane].data(), 0, p, latches_[plane], graphics_[kBitMask]};
      Source from = Source::Constant;
      if (writeMode == 0) {
        if ((graphics_[kEnableSetReset] >> p & 1) != 0) {
          write.constant = (graphics_[kSetReset] >> p & 1) ? 0xFF : 0x00;
        } else if (block.data != nullptr) {
          from = Source::Bytes;
        } else {
          write.constant = rotatedValue;
        }
      } else if (block.data != nullptr) {
        from = Source::BytePlaneBit;
      } else {
        write.constant = (block.value >> p & 1) ? 0xFF : 0x00;
      }
      const bool fullMask = block.masks == nullptr && write.mask == 0xFF;
      if (from == Source::Bytes && function == 0 && fullMask) {
        CopyRows(block, write.plane);
      } else if (from == Source::Constant && block.masks == nullptr && !block.readFirst) {
        // Every byte becomes the same: the data where the mask lets it through, the latch elsewhere.
        const std::uint8_t combined = Combine(p, write.constant);
        FillRows(block, write.plane,
                 static_cast<std::uint8_t>((combined & write.mask) | (write.latch & ~write.mask)));
      } else if (from == Source::Constant && function == 0 && fullMask) {
        FillRows(block, write.plane, write.constant);
      } else if (block.readFirst) {
        BlendPlaneWith<true>(function, block, write, from);
      } else {
        BlendPlaneWith<false>(function, block, write, from);
      }
    }
  }
  // What the byte loop leaves behind: the latches of its last read, the last mask.
  if (block.readFirst) latches_ = lastBytes;
  if (block.masks != nullptr) {
    graphicsIndex_ = kBitMask;
    graphics_[kBitMask] = block.masks[(block.rows - 1) * block.maskStride + block.width - 1];
  }
  TouchBlock(block, last);
  return true;
}

void Vga::WriteBlock(const VideoBlock& block) {
  if (block.width <= 0 || block.rows <= 0) return;
  if (!WriteBlockByRows(block)) WriteBlockByBytes(block);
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
