/*
 * Checks an emulated VGA adapter from the guest's side and from the host's. Guest accesses go
 * through port writes that set up the registers, then through byte, run or block writes, while the
 * expected results are read straight from the four planes. The latches tie the steps together: a
 * Read loads them and later writes mix them in, so the order of store, read, register setup and
 * write matters. The later tests follow the generation counter, by which a host learns which rows
 * changed since it last looked. Two of them compare the adapter with a second model: a twin
 * written byte by byte, and a record of randomly chosen writes.
 */
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kestran::testing {
namespace {

using Planes = std::array<std::uint8_t, 4>;

// Register numbers to send to the index port 0x3CE before the value goes to 0x3CF.
constexpr std::uint8_t kSetReset = 0;
constexpr std::uint8_t kEnableSetReset = 1;
constexpr std::uint8_t kColourCompare = 2;
constexpr std::uint8_t kDataRotate = 3;
constexpr std::uint8_t kReadMapSelect = 4;
constexpr std::uint8_t kMode = 5;
// A set bit makes its plane count in the comparison, so 0 makes every pixel match.
constexpr std::uint8_t kColourDontCare = 7;
constexpr std::uint8_t kBitMask = 8;

class VgaTest : public ::testing::Test {
 protected:
  // The index stays selected afterwards, so a read of 0x3CF returns the register set last.
  void Graphics(std::uint8_t index, std::uint8_t value) {
    vga->OutPort(0x3CE, index);
    vga->OutPort(0x3CF, value);
  }
  // Bit p lets writes through to plane p. The sequencer index is left at 2, which is why a test
  // can read the mask back from 0x3C5 straight away.
  void MapMask(std::uint8_t value) {
    vga->OutPort(0x3C4, 2);
    vga->OutPort(0x3C5, value);
  }
  // Puts one byte into each plane behind the graphics controller's back.
  void Store(std::uint16_t offset, Planes bytes) {
    // Goes round the map mask and the bit mask and leaves the latches alone, so a test that needs
    // these bytes latched must call Read after it.
    for (int p = 0; p < 4; ++p) vga->MutablePlane(p)[offset] = bytes[static_cast<std::size_t>(p)];
  }
  // Looks at the planes directly instead of through Read, which would reload the latches and
  // disturb a following write.
  Planes At(std::uint16_t offset) const {
    Planes bytes{};
    for (int p = 0; p < 4; ++p) bytes[static_cast<std::size_t>(p)] = vga->Plane(p)[offset];
    return bytes;
  }

  // The test framework builds a new fixture for each test, so register settings and latches do not
  // carry over from one to the next.
  std::unique_ptr<pc::Vga> vga = std::make_unique<pc::Vga>();
};

// The registers are first moved off their reset values, so that the checks show Reset at work. The
// masks come back as all ones, not zero: a plain write after a mode set reaches all eight bits of
// all four planes.
TEST_F(VgaTest, ResetClearsThePlanesAndRestoresTheRegisters) {
  Store(100, {1, 2, 3, 4});
  Graphics(kMode, 0x0A);
  Graphics(kBitMask, 0x0F);
  Graphics(kColourDontCare, 0);
  MapMask(0x03);
  vga->Reset();
  EXPECT_EQ(At(100), (Planes{0, 0, 0, 0}));
  EXPECT_EQ(vga->GraphicsRegister(kMode), 0);
  EXPECT_EQ(vga->GraphicsRegister(kBitMask), 0xFF);
  EXPECT_EQ(vga->GraphicsRegister(kColourDontCare), 0x0F);
  EXPECT_EQ(vga->MapMask(), 0x0F);
}

// A mode set clears what was written every way, and a new adapter (which may
// take the planes another one left) starts with four planes of zeros.
TEST(VgaPlanesTest, AModeSetAndANewAdapterFindOnlyZeros) {
  auto allZero = [](const pc::Vga& vga) {
    for (int p = 0; p < pc::Vga::kPlanes; ++p) {
      for (int i = 0; i < pc::Vga::kPlaneSize; ++i) {
        if (vga.Plane(p)[i] != 0) return false;
      }
    }
    return true;
  };
  // Dirties the planes by several routes, including the first and the last byte of the window, so
  // that clearing only part of a plane shows up.
  auto scribble = [](pc::Vga& vga) {
    vga.Write(0, 0xFF);
    vga.Write(pc::Vga::kPlaneSize - 1, 0x81);
    pc::VideoBlock block;
    block.offset = 300 * 80 + 20;
    block.width = 9;
    block.rows = 7;
    block.value = 0x5A;
    vga.WriteBlock(block);
    // Offset 40000 is in row 500, which no other write here reaches. A reset that cleared only the
    // rows known to have changed would leave this byte behind.
    vga.MutablePlane(3)[40000] = 7;  // no Touch: a direct write
    vga.MutablePlane(1)[12345] = 9;  // a writer that touches what it wrote
    vga.Touch(12345, 12345);
  };
  // Several rounds are needed because only an adapter made after a dirty one was destroyed can
  // find used planes.
  for (int round = 0; round < 3; ++round) {
    auto vga = std::make_unique<pc::Vga>();
    ASSERT_TRUE(allZero(*vga)) << "round " << round;
    scribble(*vga);
    // Guards the next check: without it, a scribble that wrote nothing would let the reset pass.
    ASSERT_FALSE(allZero(*vga));
    vga->Reset();
    ASSERT_TRUE(allZero(*vga)) << "round " << round << ", after the mode set";
    // Leaves the planes dirty when the adapter is destroyed at the end of the round, for the next
    // round's adapter to find.
    scribble(*vga);
  }
}

TEST_F(VgaTest, RegistersReadBackThroughTheirPorts) {
  Graphics(kBitMask, 0x3C);
  // Selecting an index must not alter the register's value.
  vga->OutPort(0x3CE, kBitMask);
  EXPECT_EQ(vga->InPort(0x3CF), 0x3C);
  MapMask(0xF5);  // only four planes
  EXPECT_EQ(vga->InPort(0x3C5), 0x05);
}

TEST_F(VgaTest, WriteModeZeroWritesOnlyThePlanesOfTheMapMask) {
  Store(7, {0x11, 0x22, 0x33, 0x44});
  // 0x05 has bits 0 and 2 set, so planes 0 and 2 take the byte and planes 1 and 3 keep 0x22 and
  // 0x44.
  MapMask(0x05);
  vga->Write(7, 0xA5);
  EXPECT_EQ(At(7), (Planes{0xA5, 0x22, 0xA5, 0x44}));
}

TEST_F(VgaTest, BitMaskTakesTheUnmaskedBitsFromTheLatchesNotFromMemory) {
  Store(10, {0xF0, 0x0F, 0xFF, 0x00});
  // Zeros at the target tell the two sources apart: merging with memory would give 0x28 in each
  // plane. With the latches, plane 0 gets 0x28 | (0xF0 & 0xC3) = 0xE8.
  Store(20, {0x00, 0x00, 0x00, 0x00});
  (void)vga->Read(10);  // latches := the bytes at 10
  Graphics(kBitMask, 0x3C);
  vga->Write(20, 0xAA);
  // (0xAA & 0x3C) | (latch & 0xC3)
  EXPECT_EQ(At(20), (Planes{0xE8, 0x2B, 0xEB, 0x28}));
}

TEST_F(VgaTest, SetResetReplacesTheDataOfTheEnabledPlanes) {
  Store(3, {0, 0, 0, 0});
  Graphics(kEnableSetReset, 0x0F);
  // 0x09 sets bits 0 and 3, so those planes are filled with 0xFF and the other two with 0x00. The
  // written 0x5A has no effect while all four planes are enabled.
  Graphics(kSetReset, 0x09);
  vga->Write(3, 0x5A);
  EXPECT_EQ(At(3), (Planes{0xFF, 0x00, 0x00, 0xFF}));

  // Now only planes 0 and 1 take their set/reset bit; planes 2 and 3 fall back to the written
  // byte.
  Graphics(kEnableSetReset, 0x03);
  Graphics(kSetReset, 0x01);
  vga->Write(3, 0x5A);
  EXPECT_EQ(At(3), (Planes{0xFF, 0x00, 0x5A, 0x5A}));
}

TEST_F(VgaTest, LogicalFunctionsCombineTheDataWithTheLatches) {
  struct Case {
    std::uint8_t function;  // bits 3-4 of the data rotate register
    std::uint8_t expected;  // data 0xAA against latch 0xCC
  };
  // In order: replace, AND, OR and XOR. For example 0xAA AND 0xCC is 0x88, and 0xAA XOR 0xCC is
  // 0x66.
  const Case cases[] = {{0x00, 0xAA}, {0x08, 0x88}, {0x10, 0xEE}, {0x18, 0x66}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.function));
    // The previous round overwrote these bytes, so they are stored anew before the read latches
    // them.
    Store(50, {0xCC, 0xCC, 0xCC, 0xCC});
    (void)vga->Read(50);
    Graphics(kDataRotate, c.function);
    vga->Write(50, 0xAA);
    EXPECT_EQ(At(50), (Planes{c.expected, c.expected, c.expected, c.expected}));
  }
}

TEST_F(VgaTest, LogicalFunctionAppliesToSetResetToo) {
  Store(4, {0x0F, 0x0F, 0x0F, 0x0F});
  (void)vga->Read(4);
  // Set/reset comes before the logical function: planes 0 and 1 supply 0xFF, and 0xFF XOR 0x0F is
  // 0xF0. Planes 2 and 3 supply 0x00, which leaves the latched 0x0F.
  Graphics(kEnableSetReset, 0x0F);
  Graphics(kSetReset, 0x03);
  Graphics(kDataRotate, 0x18);  // XOR
  vga->Write(4, 0);
  EXPECT_EQ(At(4), (Planes{0xF0, 0xF0, 0x0F, 0x0F}));
}

TEST_F(VgaTest, RotateTurnsTheDataRightBeforeItIsWritten) {
  struct Case {
    std::uint8_t count;
    std::uint8_t data;
    std::uint8_t expected;
  };
  // Bits leaving on the right come back on the left: 0x81 turned by one is 0x40 plus the returning
  // 0x80, so 0xC0. The counts fit in the low three bits, which keeps the logical function at
  // replace.
  const Case cases[] = {{0, 0x81, 0x81}, {1, 0x81, 0xC0}, {3, 0x01, 0x20}, {7, 0x80, 0x01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.count));
    Graphics(kDataRotate, c.count);
    vga->Write(9, c.data);
    EXPECT_EQ(At(9), (Planes{c.expected, c.expected, c.expected, c.expected}));
  }
}

TEST_F(VgaTest, WriteModeOneCopiesTheLatchesIntoTheMapMasksPlanes) {
  Store(100, {0x12, 0x34, 0x56, 0x78});
  Store(200, {0xEE, 0xEE, 0xEE, 0xEE});
  (void)vga->Read(100);
  Graphics(kMode, 0x01);
  Graphics(kBitMask, 0x0F);  // write mode 1 ignores the bit mask
  // 0x0B leaves out plane 2, which keeps its 0xEE. The byte passed to Write is not used in this
  // mode.
  MapMask(0x0B);
  vga->Write(200, 0x00);
  EXPECT_EQ(At(200), (Planes{0x12, 0x34, 0xEE, 0x78}));
}

TEST_F(VgaTest, WriteModeTwoPaintsTheColourUnderTheBitMask) {
  // Pixels 0..7 of colours 8, 9, .. 15 (planes read MSB first).
  Store(30, {0x55, 0x33, 0x0F, 0xFF});
  (void)vga->Read(30);
  Graphics(kMode, 0x02);
  // The high bits are the leftmost pixels, so colours 8 to 11 are painted over and 12 to 15 come
  // back from the latches.
  Graphics(kBitMask, 0xF0);
  vga->Write(30, 0x05);  // colour 5 into the left four pixels
  // Left nibble of each plane: bit p of 5; right nibble: as before.
  EXPECT_EQ(At(30), (Planes{0xF5, 0x03, 0xFF, 0x0F}));
}

TEST_F(VgaTest, ReadModeZeroReturnsTheSelectedPlaneAndLoadsAllLatches) {
  Store(60, {0x01, 0x02, 0x03, 0x04});
  Graphics(kReadMapSelect, 2);
  EXPECT_EQ(vga->Read(60), 0x03);
  // All four latches were loaded: write mode 1 copies them elsewhere.
  Graphics(kMode, 0x01);
  // The latches are observed by copying them to another offset; the byte passed here does not
  // matter.
  vga->Write(61, 0);
  EXPECT_EQ(At(61), (Planes{0x01, 0x02, 0x03, 0x04}));
}

TEST_F(VgaTest, ReadModeOneComparesColoursInThePlanesThatCount) {
  // Pixels 0..7 hold colours 0..7 (plane 3 clear).
  Store(70, {0x55, 0x33, 0x0F, 0x00});
  struct Case {
    std::uint8_t compare;
    std::uint8_t dontCare;
    std::uint8_t expected;
  };
  // A result bit is set where each counting plane equals its compare bit. For colour 5 that is
  // 0x55 & ~0x33 & 0x0F = 0x04, and bit 2 is pixel 5 because pixel 0 is the top bit.
  const Case cases[] = {
      {5, 0x0F, 0x04},  // only pixel 5 is colour 5
      {13, 0x0F, 0x00}, // plane 3 differs everywhere
      {13, 0x07, 0x04}, // ... unless it does not count
      {1, 0x01, 0x55},  // plane 0 alone: the odd colours
      {9, 0x00, 0xFF},  // nothing counts: every pixel matches
  };
  // Bit 3 of the mode register selects the comparing read.
  Graphics(kMode, 0x08);
  for (const Case& c : cases) {
    // Packs both values into one number for the failure message: compare 13 with mask 7 shows as
    // 1307.
    SCOPED_TRACE(static_cast<int>(c.compare) * 100 + c.dontCare);
    Graphics(kColourCompare, c.compare);
    Graphics(kColourDontCare, c.dontCare);
    EXPECT_EQ(vga->Read(70), c.expected);
  }
  // The read loaded the latches all the same.
  Graphics(kMode, 0x01);
  vga->Write(71, 0);
  EXPECT_EQ(At(71), (Planes{0x55, 0x33, 0x0F, 0x00}));
}

// Prepares two adapters alike, sends the bytes to one as a run and to the other singly, then
// compares whole planes. Any shortcut in WriteRun must therefore honour the registers and latches
// just as Write does.
TEST_F(VgaTest, WriteRunEqualsWritingTheBytesOneByOne) {
  struct Setting {
    const char* what;
    std::uint8_t mode, bitMask, enable, setReset, rotate, mapMask;
  };
  // The rotate value 0x1A holds both fields: a count of 2 in the low three bits and XOR in bits 3
  // and 4.
  const Setting settings[] = {
      {"plain copy", 0x00, 0xFF, 0x00, 0x00, 0x00, 0x0F},
      {"plain copy to two planes", 0x00, 0xFF, 0x00, 0x00, 0x00, 0x06},
      {"bit mask", 0x00, 0x3C, 0x00, 0x00, 0x00, 0x0F},
      {"set/reset", 0x00, 0xFF, 0x05, 0x04, 0x00, 0x0F},
      {"rotate and XOR", 0x00, 0xFF, 0x00, 0x00, 0x1A, 0x0F},
      {"write mode 2", 0x02, 0xF0, 0x00, 0x00, 0x00, 0x0F},
  };
  std::vector<std::uint8_t> bytes(333);
  // The factor 37 is odd, so any 256 neighbouring bytes are all different and a byte landing one
  // place off is noticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // From 0xFF00, 256 bytes fit below 0x10000 and the remaining 77 continue at offset 0.
  const std::uint16_t offsets[] = {1000, 0xFF00};  // the second runs past the window's end
  for (const Setting& s : settings) {
    for (std::uint16_t offset : offsets) {
      SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(offset));
      auto byBytes = std::make_unique<pc::Vga>();
      for (pc::Vga* target : {vga.get(), byBytes.get()}) {
        // The fixture's adapter is reused for each setting and offset, so it needs the reset to
        // start equal to the new one.
        target->Reset();
        for (int p = 0; p < 4; ++p) {
          // Sparse marks that differ by plane give the writes something to disturb, such as the
          // planes that the map mask leaves out.
          for (int i = 0; i < pc::Vga::kPlaneSize; i += 97) target->MutablePlane(p)[i] = static_cast<std::uint8_t>(i + p);
        }
        auto set = [target](std::uint8_t index, std::uint8_t value) {
          target->OutPort(0x3CE, index);
          target->OutPort(0x3CF, value);
        };
        set(kMode, s.mode);
        set(kBitMask, s.bitMask);
        set(kEnableSetReset, s.enable);
        set(kSetReset, s.setReset);
        set(kDataRotate, s.rotate);
        target->OutPort(0x3C4, 2);
        target->OutPort(0x3C5, s.mapMask);
        (void)target->Read(5);
      }
      vga->WriteRun(offset, bytes);
      // Sixteen bits wide on purpose: the increment wraps from 0xFFFF to 0, which sets the
      // behaviour the run must match.
      std::uint16_t at = offset;
      for (std::uint8_t b : bytes) byBytes->Write(at++, b);
      for (int p = 0; p < 4; ++p) {
        const std::uint8_t* run = vga->Plane(p);
        const std::uint8_t* single = byBytes->Plane(p);
        // Covers the full plane, so bytes written outside the run are caught too.
        const auto differ = std::mismatch(run, run + pc::Vga::kPlaneSize, single);
        EXPECT_TRUE(differ.first == run + pc::Vga::kPlaneSize) << "plane " << p << " differs at offset " << (differ.first - run);
      }
    }
  }
}

// Only growth is checked, not the size of the step, so a run may advance the counter by any
// positive amount.
TEST_F(VgaTest, EveryWriteMovesTheGenerationOn) {
  const std::uint64_t before = vga->Generation();
  vga->Write(0, 1);
  const std::uint64_t afterWrite = vga->Generation();
  EXPECT_GT(afterWrite, before);
  const std::uint8_t run[] = {1, 2, 3};
  vga->WriteRun(0, run);
  EXPECT_GT(vga->Generation(), afterWrite);
}


// A host that looked at generation `seen` finds every row written since in
// RowsChangedSince(seen) and RowGeneration above `seen` for exactly those rows (and the rows between
// the first and the last of a block whose rows are not the screen's),
// however many other looks came between.
TEST_F(VgaTest, TheRowsChangedSinceALookHoldEveryByteWrittenAfterIt) {
  // Rounds up so that a partial last row counts: 65536 bytes in rows of 80 make 819 full rows and
  // one of 16 bytes, 820 in all.
  constexpr int kRows = (pc::Vga::kPlaneSize - 1) / pc::Vga::kRowBytes + 1;
  // What one look must find later. The written offsets must be reported; the marked rows are a
  // wider set whose stamping is merely allowed.
  struct Look {
    std::uint64_t seen;
    std::vector<bool> written;  // a byte of each plane offset
    std::vector<bool> rows;     // a row that may be stamped
  };
  std::vector<Look> looks;
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  auto look = [&] {
    looks.push_back({vga->Generation(), std::vector<bool>(pc::Vga::kPlaneSize, false), std::vector<bool>(kRows, false)});
  };
  // Marks the looks taken so far. One taken later starts empty, which is what makes each record
  // mean "since".
  auto markRows = [&](int first, int last) {
    for (Look& l : looks) {
      for (int row = first / pc::Vga::kRowBytes; row <= last / pc::Vga::kRowBytes; ++row) {
        l.rows[static_cast<std::size_t>(row)] = true;
      }
    }
  };
  auto written = [&](int offset) {
    // Wraps an offset beyond the plane's end back to its start; the mask works because the plane
    // size is a power of two.
    offset &= pc::Vga::kPlaneSize - 1;
    for (Look& l : looks) l.written[static_cast<std::size_t>(offset)] = true;
    markRows(offset, offset);
  };
  // This look precedes the first write, so it must account for all of them.
  look();
  for (int step = 0; step < 600; ++step) {
    const auto offset = static_cast<std::uint16_t>(random() % pc::Vga::kPlaneSize);
    const int length = 1 + static_cast<int>(random() % 300);
    switch (random() % 5) {
      case 0:
        vga->Write(offset, 0x5A);
        written(offset);
        break;
      case 1: {
        // Cut off at the plane's end, so wrapping is left to the blocks in this test.
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(length, pc::Vga::kPlaneSize - offset)), 3);
        vga->WriteRun(offset, bytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) written(offset + static_cast<int>(i));
        break;
      }
      case 2:
        vga->Touch(offset, offset + length - 1);
        // The end of a touched range is inclusive, and a range running past the plane is expected
        // to stop there, not wrap to row 0.
        for (int i = offset; i <= std::min(offset + length - 1, pc::Vga::kPlaneSize - 1); ++i) written(i);
        break;
      case 3: {
        // A block, mostly in the screen's own rows, now and then with
        // another stride or past a row's end.
        pc::VideoBlock block;
        block.offset = offset;
        block.width = 1 + static_cast<int>(random() % 20);
        block.rows = 1 + static_cast<int>(random() % 30);
        block.stride = random() % 4 == 0 ? 1 + static_cast<int>(random() % 200) : pc::Vga::kRowBytes;
        block.value = 0x77;
        vga->WriteBlock(block);
        for (int r = 0; r < block.rows; ++r) {
          for (int c = 0; c < block.width; ++c) written(block.offset + r * block.stride + c);
        }
        // A block that stays inside the plane may stamp the rows it skips. With offset 0, stride
        // 200, width 1 and three rows, it writes in rows 0, 2 and 5, and 1, 3 and 4 may be stamped
        // as well. A block that wraps gets no such allowance.
        const int last = block.offset + (block.rows - 1) * block.stride + block.width - 1;
        if (last < pc::Vga::kPlaneSize) markRows(block.offset, last);
        break;
      }
      default: look(); break;
    }
  }
  // Looks are judged only after the last step, so early ones have many writes and later looks
  // behind them.
  for (std::size_t n = 0; n < looks.size(); ++n) {
    const Look& l = looks[n];
    const pc::Vga::RowSpan span = vga->RowsChangedSince(l.seen);
    for (int row = 0; row < kRows; ++row) {
      bool rowWritten = false;
      for (int column = 0; column < pc::Vga::kRowBytes; ++column) {
        const int at = row * pc::Vga::kRowBytes + column;
        // The bound matters in the last row, which may end before a full row's width.
        if (at < pc::Vga::kPlaneSize && l.written[static_cast<std::size_t>(at)]) rowWritten = true;
      }
      // Written rows must be newer than the look and unmarked rows must not be. Rows that are
      // marked but unwritten may go either way.
      if (rowWritten) {
        ASSERT_GT(vga->RowGeneration(row), l.seen) << "look " << n << ", row " << row;
      } else if (!l.rows[static_cast<std::size_t>(row)]) {
        ASSERT_LE(vga->RowGeneration(row), l.seen) << "look " << n << ", row " << row;
      }
      // The span has to enclose the written rows but may also include untouched ones between them.
      if (rowWritten) {
        ASSERT_TRUE(row >= span.first && row <= span.last) << "look " << n << ", row " << row;
      }
    }
  }
}

TEST_F(VgaTest, RowsChangedSinceTheLatestLookAreJustTheRowsWritten) {
  std::uint64_t seen = vga->Generation();
  pc::Vga::RowSpan span = vga->RowsChangedSince(seen);
  // A first row greater than the last is how an empty span is reported.
  EXPECT_GT(span.first, span.last) << "nothing written";
  vga->Write(3 * 80 + 5, 1);
  // The last byte of row 200, where a rounding slip would report row 201.
  vga->Write(200 * 80 + 79, 1);
  span = vga->RowsChangedSince(seen);
  EXPECT_EQ(span.first, 3);
  EXPECT_EQ(span.last, 200);
  seen = vga->Generation();
  // The end, 481 * 80, is the first byte of row 481, so that row counts only because the end is
  // inclusive.
  vga->Touch(479 * 80, 481 * 80);
  span = vga->RowsChangedSince(seen);
  EXPECT_EQ(span.first, 479);
  EXPECT_EQ(span.last, 481);
  // A block: just its rows.
  seen = vga->Generation();
  // Starts at column 30 and is 11 wide, so it stays within its rows: ten of them from 120 end at
  // 129.
  pc::VideoBlock label;
  label.offset = 120 * 80 + 30;
  label.width = 11;
  label.rows = 10;
  vga->WriteBlock(label);
  span = vga->RowsChangedSince(seen);
  EXPECT_EQ(span.first, 120);
  EXPECT_EQ(span.last, 129);
}

// Zero width and zero rows are tried separately, since either alone must keep the generation still
// and so give the host nothing to redraw.
TEST(VgaBlock, AnEmptyBlockChangesNothing) {
  auto vga = std::make_unique<pc::Vga>();
  const std::uint64_t before = vga->Generation();
  pc::VideoBlock block;
  block.width = 0;
  vga->WriteBlock(block);
  block.width = 4;
  block.rows = 0;
  vga->WriteBlock(block);
  EXPECT_EQ(vga->Generation(), before);
  for (int p = 0; p < pc::Vga::kPlanes; ++p) EXPECT_EQ(vga->Plane(p)[0], 0);
}

// The port side effects remain even with no rows to write: the map mask goes from 0x0F to 0x08,
// the bit of the last plane, and the sequencer index stays at 2. Selecting planes does not move
// the generation.
TEST(VgaPlanes, AnEmptyBlockStillSelectsEachPlaneInTurn) {
  auto vga = std::make_unique<pc::Vga>();
  const std::uint64_t before = vga->Generation();
  const std::uint8_t data[4] = {1, 2, 3, 4};
  pc::VideoBlock block;
  block.data = data;
  block.rows = 0;
  vga->WritePlanes(block, 1);
  EXPECT_EQ(vga->Generation(), before);
  EXPECT_EQ(vga->MapMask(), 0x08);
  EXPECT_EQ(vga->InPort(0x3C4), 2);
  for (int p = 0; p < pc::Vga::kPlanes; ++p) EXPECT_EQ(vga->Plane(p)[0], 0);
}

}  // namespace
}  // namespace kestran::testing
