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

void Vga::ClearWritten() {
  // Only the rows written since: a page never written stays a zero page the
  // system has not given yet.
  if (writtenFirst_ > writtenLast_) return;
  const auto from = static_cast<std::size_t>(writtenFirst_) * kRowBytes;
  const auto to = std::min(static_cast<std::size_t>(writtenLast_ + 1) * kRowBytes, std::size_t{kPlaneSize});
  for (int p = 0; p < kPlanes; ++p) std::memset(planes_[static_cast<std::size_t>(p)].data() + from, 0, to - from);
  writtenFirst_ = 0;
  writtenLast_ = -1;
}

void Vga::Reset() {
  ClearWritten();
  latches_.fill(0);
  graphics_.fill(0);
  graphics_[kColourDontCare] = 0x0F;
  graphics_[kBitMask] = 0xFF;
  mapMask_ = 0x0F;
  Touch();  // the picture changed, though no byte was written
  writtenFirst_ = 0;
  writtenLast_ = -1;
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
  writtenFirst_ = std::min(writtenFirst_, firstRow);
  writtenLast_ = std::max(writtenLast_, lastRow);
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
template <int Function, bool ReadFirst, Source From, bool Masks>
void BlendPlane(const VideoBlock& block, const PlaneWrite& write) {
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
void PaintFourPlanes(const VideoBlock& block, const std::array<std::uint8_t*, 4>& planes,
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
void BlendFourPlanes(const VideoBlock& block, const std::array<std::uint8_t*, 4>& planes,
                     std::array<std::uint8_t, 4> constants,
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

// A box's masks are often the same in every row (maskStride 0): its columns
// then fall into runs of full masks, which take their source whole and need
// no read, single columns with a partial mask, and columns with an empty
// mask, which a read and a write through that mask leave as they were.
struct ColumnRun {
  int first;
  int count;
  std::uint8_t mask;  // 0xFF for a run of full masks; else the one column's
};

constexpr int kMostColumnRuns = 80;  // a row of the 640-pixel modes

int FindColumnRuns(const std::uint8_t* masks, int width, std::array<ColumnRun, kMostColumnRuns>& runs) {
  int count = 0;
  for (int c = 0; c < width;) {
    const std::uint8_t mask = masks[c];
    int length = 1;
    if (mask == 0xFF) {
      while (c + length < width && masks[c + length] == 0xFF) ++length;
    }
    if (mask != 0) runs[static_cast<std::size_t>(count++)] = {c, length, mask};
    c += length;
  }
  return count;
}

// `count` bytes of a row from `from`, or of one byte, in words that may
// overlap (the same byte stored twice holds the same value).
template <typename Word>
void StoreWord(std::uint8_t* to, Word word) {
  std::memcpy(to, &word, sizeof word);
}

void CopyRun(std::uint8_t* to, const std::uint8_t* from, int count) {
  if (count >= 8) {
    int c = 0;
    for (; c + 8 <= count; c += 8) StoreWord(to + c, LoadWord<std::uint64_t>(from + c));
    if (c < count) StoreWord(to + count - 8, LoadWord<std::uint64_t>(from + count - 8));
  } else if (count >= 4) {
    const auto head = LoadWord<std::uint32_t>(from);
    const auto tail = LoadWord<std::uint32_t>(from + count - 4);
    StoreWord(to, head);
    StoreWord(to + count - 4, tail);
  } else if (count >= 2) {
    const auto head = LoadWord<std::uint16_t>(from);
    const auto tail = LoadWord<std::uint16_t>(from + count - 2);
    StoreWord(to, head);
    StoreWord(to + count - 2, tail);
  } else {
    *to = *from;
  }
}

void FillRun(std::uint8_t* to, std::uint8_t byte, int count) {
  if (count >= 8) {
    const auto word = Broadcast<std::uint64_t>(byte);
    int c = 0;
    for (; c + 8 <= count; c += 8) StoreWord(to + c, word);
    if (c < count) StoreWord(to + count - 8, word);
  } else if (count >= 4) {
    const auto word = Broadcast<std::uint32_t>(byte);
    StoreWord(to, word);
    StoreWord(to + count - 4, word);
  } else if (count >= 2) {
    const auto word = Broadcast<std::uint16_t>(byte);
    StoreWord(to, word);
    StoreWord(to + count - 2, word);
  } else {
    *to = byte;
  }
}

// A block up to 16 bytes wide whose masks are the same in every row and
// none empty (a label's box, a box's top and bottom edge): each plane's row
// in two words, from its first byte and to its last, which overlap where
// the row is narrower than two. Both words are read before either is
// written, so where they overlap they write the same bytes. Each plane
// takes the data (`takesData` bit set) or its constant, through the masks.
template <typename Word, bool FromData>
void BlendNarrowRows(const VideoBlock& block, const std::array<std::uint8_t*, 4>& planes,
                     std::array<std::uint8_t, 4> constants, std::uint8_t takesData) {
  constexpr int kWord = static_cast<int>(sizeof(Word));
  const int rows = block.rows;
  const int tail = block.width - kWord;
  const auto stride = static_cast<std::ptrdiff_t>(block.stride);
  const auto dataStride = static_cast<std::ptrdiff_t>(block.dataStride);
  const Word headMask = LoadWord<Word>(block.masks);
  const Word tailMask = LoadWord<Word>(block.masks + tail);
  const auto headKeep = static_cast<Word>(~headMask);
  const auto tailKeep = static_cast<Word>(~tailMask);
  Word headSet[4];
  Word tailSet[4];
  Word dataSelect[4];
  for (std::size_t p = 0; p < 4; ++p) {
    const bool data = FromData && (takesData >> p & 1) != 0;
    const Word constant = data ? Word{0} : Broadcast<Word>(constants[p]);
    headSet[p] = static_cast<Word>(constant & headMask);
    tailSet[p] = static_cast<Word>(constant & tailMask);
    dataSelect[p] = data ? static_cast<Word>(~Word{0}) : Word{0};
  }
  std::uint8_t* to[4] = {planes[0] + block.offset, planes[1] + block.offset, planes[2] + block.offset,
                         planes[3] + block.offset};
  const std::uint8_t* data = block.data;
  for (int r = 0; r < rows; ++r) {
    Word headData = 0;
    Word tailData = 0;
    if constexpr (FromData) {
      headData = static_cast<Word>(LoadWord<Word>(data) & headMask);
      tailData = static_cast<Word>(LoadWord<Word>(data + tail) & tailMask);
      data += dataStride;
    }
    if (FromData && takesData == 0x0F) {  // every plane the data (a label in black and white)
      for (std::size_t p = 0; p < 4; ++p) {
        const Word head = LoadWord<Word>(to[p]);
        const Word last = LoadWord<Word>(to[p] + tail);
        StoreWord(to[p], static_cast<Word>((head & headKeep) | headData));
        StoreWord(to[p] + tail, static_cast<Word>((last & tailKeep) | tailData));
        to[p] += stride;
      }
      continue;
    }
    for (std::size_t p = 0; p < 4; ++p) {
      const Word head = LoadWord<Word>(to[p]);
      const Word last = LoadWord<Word>(to[p] + tail);
      StoreWord(to[p], static_cast<Word>((head & headKeep) | headSet[p] | (headData & dataSelect[p])));
      StoreWord(to[p] + tail, static_cast<Word>((last & tailKeep) | tailSet[p] | (tailData & dataSelect[p])));
      to[p] += stride;
    }
  }
}

template <bool FromData>
void BlendNarrowRowsBy(const VideoBlock& block, const std::array<std::uint8_t*, 4>& planes,
                       std::array<std::uint8_t, 4> constants, std::uint8_t takesData) {
  if (block.width >= 8) {
    BlendNarrowRows<std::uint64_t, FromData>(block, planes, constants, takesData);
  } else if (block.width >= 4) {
    BlendNarrowRows<std::uint32_t, FromData>(block, planes, constants, takesData);
  } else if (block.width >= 2) {
    BlendNarrowRows<std::uint16_t, FromData>(block, planes, constants, takesData);
  } else {
    BlendNarrowRows<std::uint8_t, FromData>(block, planes, constants, takesData);
  }
}

// Whether a block with the same masks in every row goes by BlendNarrowRows.
bool NarrowWithoutEmptyColumns(const VideoBlock& block) {
  if (block.width > 16) return false;
  for (int c = 0; c < block.width; ++c) {
    if (block.masks[c] == 0) return false;
  }
  return true;
}

// A column down `rows` rows in the four planes: the mask's bits set in the
// planes of `SetPlanes` and cleared in the others, one change of each byte.
template <int SetPlanes>
void SetOrClearColumnIn(const std::array<std::uint8_t*, 4>& to, std::uint8_t mask, int rows, std::ptrdiff_t stride) {
  const auto keep = static_cast<std::uint8_t>(~mask);
  auto change = [&](std::uint8_t& byte, int plane) {
    if ((SetPlanes >> plane & 1) != 0) {
      byte |= mask;
    } else {
      byte &= keep;
    }
  };
  std::uint8_t* const p0 = to[0];  // in locals: a store into a plane could alias the array
  std::uint8_t* const p1 = to[1];
  std::uint8_t* const p2 = to[2];
  std::uint8_t* const p3 = to[3];
  for (std::ptrdiff_t at = 0, end = rows * stride; at != end; at += stride) {
    change(p0[at], 0);
    change(p1[at], 1);
    change(p2[at], 2);
    change(p3[at], 3);
  }
}

void SetOrClearColumn(std::uint8_t setPlanes, const std::array<std::uint8_t*, 4>& to, std::uint8_t mask, int rows,
                      std::ptrdiff_t stride) {
  switch (setPlanes & 0x0F) {
    case 0: SetOrClearColumnIn<0>(to, mask, rows, stride); break;
    case 1: SetOrClearColumnIn<1>(to, mask, rows, stride); break;
    case 2: SetOrClearColumnIn<2>(to, mask, rows, stride); break;
    case 3: SetOrClearColumnIn<3>(to, mask, rows, stride); break;
    case 4: SetOrClearColumnIn<4>(to, mask, rows, stride); break;
    case 5: SetOrClearColumnIn<5>(to, mask, rows, stride); break;
    case 6: SetOrClearColumnIn<6>(to, mask, rows, stride); break;
    case 7: SetOrClearColumnIn<7>(to, mask, rows, stride); break;
    case 8: SetOrClearColumnIn<8>(to, mask, rows, stride); break;
    case 9: SetOrClearColumnIn<9>(to, mask, rows, stride); break;
    case 10: SetOrClearColumnIn<10>(to, mask, rows, stride); break;
    case 11: SetOrClearColumnIn<11>(to, mask, rows, stride); break;
    case 12: SetOrClearColumnIn<12>(to, mask, rows, stride); break;
    case 13: SetOrClearColumnIn<13>(to, mask, rows, stride); break;
    case 14: SetOrClearColumnIn<14>(to, mask, rows, stride); break;
    default: SetOrClearColumnIn<15>(to, mask, rows, stride); break;
  }
}

// PaintFourPlanes<true> for masks the same in every row, a run at a time
// down the rows (each byte is written once, so the order does not show).
void PaintColumns(const VideoBlock& block, const std::array<std::uint8_t*, 4>& planes,
                  std::array<std::uint8_t, 4> constants) {
  std::array<ColumnRun, kMostColumnRuns> runs;  // set before they are read
  const int runCount = FindColumnRuns(block.masks, block.width, runs);
  const int rows = block.rows;
  const auto stride = static_cast<std::ptrdiff_t>(block.stride);
  for (int k = 0; k < runCount; ++k) {
    const ColumnRun run = runs[static_cast<std::size_t>(k)];
    std::uint8_t* p0 = planes[0] + block.offset + run.first;
    std::uint8_t* p1 = planes[1] + block.offset + run.first;
    std::uint8_t* p2 = planes[2] + block.offset + run.first;
    std::uint8_t* p3 = planes[3] + block.offset + run.first;
    if (run.mask == 0xFF) {
      for (int r = 0; r < rows; ++r, p0 += stride, p1 += stride, p2 += stride, p3 += stride) {
        FillRun(p0, constants[0], run.count);
        FillRun(p1, constants[1], run.count);
        FillRun(p2, constants[2], run.count);
        FillRun(p3, constants[3], run.count);
      }
      continue;
    }
    // One column: its pixels in the mask cleared in the planes whose
    // constant has no bits there and set in those whose constant has all
    // (drawing in a colour), each by one change of the byte; a constant of
    // both (write mode 0 with a value) replaces them.
    std::uint8_t setPlanes = 0;
    bool mixed = false;
    for (std::size_t p = 0; p < 4; ++p) {
      const auto set = static_cast<std::uint8_t>(constants[p] & run.mask);
      if (set == run.mask) setPlanes = static_cast<std::uint8_t>(setPlanes | 1u << p);
      mixed = mixed || (set != 0 && set != run.mask);
    }
    if (!mixed) {
      SetOrClearColumn(setPlanes, {p0, p1, p2, p3}, run.mask, rows, stride);
      continue;
    }
    const auto keep = static_cast<std::uint8_t>(~run.mask);
    const auto set0 = static_cast<std::uint8_t>(constants[0] & run.mask);
    const auto set1 = static_cast<std::uint8_t>(constants[1] & run.mask);
    const auto set2 = static_cast<std::uint8_t>(constants[2] & run.mask);
    const auto set3 = static_cast<std::uint8_t>(constants[3] & run.mask);
    for (int r = 0; r < rows; ++r, p0 += stride, p1 += stride, p2 += stride, p3 += stride) {
      *p0 = static_cast<std::uint8_t>((*p0 & keep) | set0);
      *p1 = static_cast<std::uint8_t>((*p1 & keep) | set1);
      *p2 = static_cast<std::uint8_t>((*p2 & keep) | set2);
      *p3 = static_cast<std::uint8_t>((*p3 & keep) | set3);
    }
  }
}

// BlendFourPlanes<true> for masks the same in every row: each plane takes
// the data, or its constant where it is in `fromConstant`, a run at a time.
void BlendColumns(const VideoBlock& block, const std::array<std::uint8_t*, 4>& planes,
                  std::array<std::uint8_t, 4> constants,
                  std::uint8_t fromConstant) {
  std::array<ColumnRun, kMostColumnRuns> runs;  // set before they are read
  const int runCount = FindColumnRuns(block.masks, block.width, runs);
  const int rows = block.rows;
  const auto stride = static_cast<std::ptrdiff_t>(block.stride);
  const auto dataStride = static_cast<std::ptrdiff_t>(block.dataStride);
  for (int k = 0; k < runCount; ++k) {
    const ColumnRun run = runs[static_cast<std::size_t>(k)];
    std::array<std::uint8_t*, 4> to{};
    for (std::size_t p = 0; p < 4; ++p) to[p] = planes[p] + block.offset + run.first;
    const std::uint8_t* data = block.data + run.first;
    if (run.mask == 0xFF) {
      for (int r = 0; r < rows; ++r, data += dataStride) {
        for (std::size_t p = 0; p < 4; ++p) {
          if ((fromConstant >> p & 1) != 0) {
            FillRun(to[p], constants[p], run.count);
          } else {
            CopyRun(to[p], data, run.count);
          }
          to[p] += stride;
        }
      }
      continue;
    }
    const std::uint8_t mask = run.mask;
    const auto keep = static_cast<std::uint8_t>(~mask);
    std::array<std::uint8_t, 4> set{};
    std::array<std::uint8_t, 4> takesData{};
    for (std::size_t p = 0; p < 4; ++p) {
      const bool constant = (fromConstant >> p & 1) != 0;
      set[p] = static_cast<std::uint8_t>(constant ? constants[p] & mask : 0);
      takesData[p] = constant ? 0 : mask;
    }
    for (int r = 0; r < rows; ++r, data += dataStride) {
      const std::uint8_t byte = *data;
      for (std::size_t p = 0; p < 4; ++p) {
        *to[p] = static_cast<std::uint8_t>((*to[p] & keep) | set[p] | (byte & takesData[p]));
        to[p] += stride;
      }
    }
  }
}

// One byte a plane over every byte of the block, whatever was there.
void StoreFourPlanes(const VideoBlock& block, const std::array<std::uint8_t*, 4>& planes,
                     std::array<std::uint8_t, 4> bytes) {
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
    const bool columnMasks = block.masks != nullptr && block.maskStride == 0;
    if (columnMasks && NarrowWithoutEmptyColumns(block)) {
      BlendNarrowRowsBy<false>(block, planes, constants, 0);
    } else if (columnMasks && block.width <= kMostColumnRuns) {
      PaintColumns(block, planes, constants);
    } else if (block.masks != nullptr) {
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
    const bool columnMasks = block.masks != nullptr && block.maskStride == 0;
    if (columnMasks && NarrowWithoutEmptyColumns(block)) {
      BlendNarrowRowsBy<true>(block, planes, constants, static_cast<std::uint8_t>(~fromConstant & 0x0F));
    } else if (columnMasks && block.width <= kMostColumnRuns) {
      BlendColumns(block, planes, constants, fromConstant);
    } else if (block.masks != nullptr) {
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
