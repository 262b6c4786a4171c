#pragma once
// The VGA adapter's planar memory and the registers that programs use to write
// it: the sequencer's map mask and the graphics controller (set/reset, data
// rotate and function, read map, mode, colour compare and don't care, bit mask),
// with the four latches that every read loads.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace kestran::pc {

// A block of video memory written the way a program's loop over it writes it:
// for each byte, row by row, left to right: the bit mask register set to the
// byte's mask (when there are masks), a read that loads the latches (when
// readFirst), then the write of the byte's data (or of `value`).
struct VideoBlock {
  std::uint16_t offset = 0;
  int width = 1;   // bytes a row
  int rows = 1;
  int stride = 80;  // from one row to the next in video memory
  const std::uint8_t* data = nullptr;  // `width` bytes a row, `dataStride` apart; null: `value` for each byte
  int dataStride = 0;
  std::uint8_t value = 0;
  const std::uint8_t* masks = nullptr;  // laid out like data; null: the bit mask register stays as it is
  int maskStride = 0;
  bool readFirst = false;
};

class Vga {
 public:
  static constexpr int kPlaneSize = 65536;
  static constexpr int kPlanes = 4;

  Vga();
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // Processor access to the A000h window.
  std::uint8_t Read(std::uint16_t offset);
  void Write(std::uint16_t offset, std::uint8_t value);
  // A run of bytes written one after the other (a string move into video memory).
  void WriteRun(std::uint16_t offset, std::span<const std::uint8_t> bytes);
  // A block of bytes (see VideoBlock): the same planes, latches and registers
  // afterwards as writing it byte by byte, but whole rows at a time for the
  // register states drawing uses (write modes 0 and 2, no rotation of data).
  void WriteBlock(const VideoBlock& block);
  // The byte-by-byte loop that WriteBlock stands for (for tests).
  void WriteBlockByBytes(const VideoBlock& block);
  // A block with data of its own for each plane (a planar image): written
  // into planes 0 to 3 in turn, each by itself, as a program does it: the
  // map mask set to that plane alone through the sequencer (index 2), then
  // the block written with the plane's data, `planeStep` bytes on from the
  // plane before's. The same planes, latches and registers afterwards as
  // that loop, but all four planes a row at a time for the states images
  // are put in (write mode 0, no rotation, no set/reset).
  void WritePlanes(const VideoBlock& block, int planeStep);
  // The loop that WritePlanes stands for, byte by byte (for tests).
  void WritePlanesByBytes(const VideoBlock& block, int planeStep);

  // Ports 3C4h/3C5h and 3CEh/3CFh.
  void OutPort(std::uint16_t port, std::uint8_t value) {
    switch (port) {
      case 0x3C4: sequencerIndex_ = value; break;
      case 0x3C5:
        if ((sequencerIndex_ & 7) == 2) mapMask_ = value & 0x0F;
        break;
      case 0x3CE: graphicsIndex_ = value & 0x0F; break;
      case 0x3CF: graphics_[graphicsIndex_] = value; break;
      default: break;
    }
  }
  std::uint8_t InPort(std::uint16_t port) const;

  // Mode set: clears all planes and returns the registers to their defaults.
  void Reset();

  // Direct views for the display output and for tests; not used by the shell
  // (state/forbidden.h refuses MutablePlane there). The next mode set clears
  // the whole of a plane handed out by MutablePlane; TouchedPlane is for a
  // writer that calls Touch with what it wrote (the video BIOS), so that a
  // mode set clears only the rows written.
  const std::uint8_t* Plane(int plane) const { return planes_[static_cast<std::size_t>(plane)].data(); }
  std::uint8_t* MutablePlane(int plane) {
    writtenFirst_ = 0;
    writtenLast_ = (kPlaneSize - 1) / kRowBytes;
    return TouchedPlane(plane);
  }
  std::uint8_t* TouchedPlane(int plane) { return planes_[static_cast<std::size_t>(plane)].data(); }
  std::uint8_t GraphicsRegister(int index) const { return graphics_[static_cast<std::size_t>(index & 15)]; }
  std::uint8_t MapMask() const { return mapMask_; }
  // Grows whenever video memory may have changed since it was last looked at.
  std::uint64_t Generation() const {
    looked_ = true;
    return generation_;
  }
  // The generation at which a row of 80 bytes (a row of the 640-pixel
  // modes) last changed, so that a host redraws only the rows that did.
  static constexpr int kRowBytes = 80;
  std::uint64_t RowGeneration(int row) const {
    looked_ = true;
    return rowGenerations_[static_cast<std::size_t>(row)];
  }
  // The rows that may have changed since generation `seen` (a value that
  // Generation gave): every row whose RowGeneration is above `seen` lies in
  // first..last (first > last: none), so a host need not look at every row;
  // and every byte of them that may have changed in byte columns
  // firstByte..lastByte, so it need not look at the whole row either.
  struct RowSpan {
    int first = 0;
    int last = -1;
    int firstByte = 0;
    int lastByte = kRowBytes - 1;
  };
  RowSpan RowsChangedSince(std::uint64_t seen) const;
  // Video memory changed behind the registers' back: all of it, or the bytes
  // first..last (whole rows when they lie in more than one).
  void Touch() { Touch(0, kPlaneSize - 1); }
  void Touch(int first, int last);
  // The bytes of a block changed (see VideoBlock), `last` its last byte.
  void TouchBlock(const VideoBlock& block, int last);

 private:
  std::uint8_t Combine(int plane, std::uint8_t value) const;
  bool WriteBlockByRows(const VideoBlock& block);
  bool WritePlanesByRows(const VideoBlock& block, int planeStep);
  void SelectPlane(int plane);
  // A new generation when the last was looked at; then rows firstRow..lastRow
  // stamped with it, their bytes firstByte..lastByte added to its span.
  void NewGenerationIfLooked();
  void Stamp(int firstRow, int lastRow, int firstByte, int lastByte);

  // A gap after each plane: planes exactly 64 KiB apart would share their
  // cache sets and the low address bits by which the processor first matches
  // a load against earlier stores, and drawing writes all four at the same
  // offset.
  struct PlaneMemory {
    static constexpr int kGap = 320;  // five lines: the planes start in different sets
    std::array<std::uint8_t, kPlaneSize> bytes;
    std::array<std::uint8_t, kGap> gap;
    std::uint8_t& operator[](std::size_t at) { return bytes[at]; }
    const std::uint8_t& operator[](std::size_t at) const { return bytes[at]; }
    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }
  };
  static constexpr std::size_t kPlanesBytes = sizeof(PlaneMemory) * kPlanes;
  struct FreePlanes {
    void operator()(PlaneMemory* planes) const;
  };
  // Zero pages from the system, which take no room until they are written:
  // the 640x480 mode writes 38,400 bytes of each 64 KiB plane, the text mode
  // none; a mode set clears the rows written since the last.
  std::unique_ptr<PlaneMemory[], FreePlanes> planes_;
  int writtenFirst_ = 0;  // the rows touched since the planes were last cleared
  int writtenLast_ = -1;
  void ClearWritten();
  std::array<std::uint8_t, kPlanes> latches_{};
  std::array<std::uint8_t, 16> graphics_{};
  std::uint8_t graphicsIndex_ = 0;
  std::uint8_t sequencerIndex_ = 0;
  std::uint8_t mapMask_ = 0x0F;
  std::uint64_t generation_ = 0;
  std::array<std::uint64_t, kPlaneSize / kRowBytes + 1> rowGenerations_{};
  // Writes between two looks share one generation, and a row already stamped
  // with it is not stamped again (a put writes the same rows in four planes).
  mutable bool looked_ = true;
  int stampedFirst_ = 0;  // the rows stamped with the current generation
  int stampedLast_ = -1;
  // The rows each of the latest generations stamped (generation g at g % kSpanHistory).
  static constexpr int kSpanHistory = 8;
  std::array<RowSpan, kSpanHistory> spans_{};
};

}  // namespace kestran::pc
