#pragma once
// The VGA adapter's planar memory and the registers that programs use to write
// it: the sequencer's map mask and the graphics controller (set/reset, data
// rotate and function, read map, mode, colour compare and don't care, bit mask),
// with the four latches that every read loads.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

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
  // A block of bytes (see VideoBlock), byte by byte.
  void WriteBlock(const VideoBlock& block);
  // A block with data of its own for each plane (a planar image): written
  // into planes 0 to 3 in turn, each by itself, as a program does it: the
  // map mask set to that plane alone through the sequencer (index 2), then
  // the block written with the plane's data, `planeStep` bytes on from the
  // plane before's.
  void WritePlanes(const VideoBlock& block, int planeStep);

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
  // (state/forbidden.h refuses MutablePlane there). A writer through
  // MutablePlane calls Touch with what it wrote, so that a host sees the rows.
  const std::uint8_t* Plane(int plane) const { return planes_[static_cast<std::size_t>(plane)].data(); }
  std::uint8_t* MutablePlane(int plane) { return planes_[static_cast<std::size_t>(plane)].data(); }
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
  static constexpr int kRows = kPlaneSize / kRowBytes + 1;
  std::uint64_t RowGeneration(int row) const {
    looked_ = true;
    return rowGenerations_[static_cast<std::size_t>(row)];
  }
  // The first and the last row whose RowGeneration is above `seen` (a value
  // that Generation gave); first > last: none.
  struct RowSpan {
    int first = 0;
    int last = -1;
  };
  RowSpan RowsChangedSince(std::uint64_t seen) const;
  // Video memory changed behind the registers' back: all of it, or the bytes
  // first..last.
  void Touch() { Touch(0, kPlaneSize - 1); }
  void Touch(int first, int last);

 private:
  std::uint8_t Combine(int plane, std::uint8_t value) const;
  // A processor write's effect on the planes, without marking the row changed.
  void Store(std::uint16_t offset, std::uint8_t data);
  void SelectPlane(int plane);

  // On the heap: a machine on the stack stays small (the web page's stack is).
  std::array<std::vector<std::uint8_t>, kPlanes> planes_;
  std::array<std::uint8_t, kPlanes> latches_{};
  std::array<std::uint8_t, 16> graphics_{};
  std::uint8_t graphicsIndex_ = 0;
  std::uint8_t sequencerIndex_ = 0;
  std::uint8_t mapMask_ = 0x0F;
  // Writes between two looks share one generation.
  std::uint64_t generation_ = 0;
  mutable bool looked_ = true;
  std::array<std::uint64_t, kRows> rowGenerations_{};
};

}  // namespace kestran::pc
