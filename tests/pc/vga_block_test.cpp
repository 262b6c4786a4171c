// Vga::WriteBlock against the byte-by-byte loop it stands for: for any
// register state and any block, the same planes, latches and registers.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pc/vga.h"

namespace kestran::testing {
namespace {

struct BlockCase {
  pc::VideoBlock block;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> masks;
  std::string description;
};

// The same planes, registers and latches in both adapters.
void SameStart(pc::Vga& a, pc::Vga& b, std::mt19937& random) {
  for (int p = 0; p < pc::Vga::kPlanes; ++p) {
    for (int i = 0; i < pc::Vga::kPlaneSize; ++i) {
      const auto value = static_cast<std::uint8_t>(random());
      a.MutablePlane(p)[i] = value;
      b.MutablePlane(p)[i] = value;
    }
  }
  const auto latchesFrom = static_cast<std::uint16_t>(random());
  static_cast<void>(a.Read(latchesFrom));
  static_cast<void>(b.Read(latchesFrom));
  // The write modes and functions drawing uses most, often, and any other state too.
  const std::uint8_t modes[] = {0x00, 0x02, 0x0A, 0x01, 0x03};
  const std::uint8_t functions[] = {0x00, 0x18, 0x08, 0x10, 0x03, 0x1D};
  const std::uint8_t masks[] = {0xFF, 0xFF, 0x0F, 0x00, static_cast<std::uint8_t>(random())};
  const std::uint8_t registers[][2] = {
      {0, static_cast<std::uint8_t>(random() & 15)},
      {1, static_cast<std::uint8_t>(random() % 3 == 0 ? random() & 15 : 0)},
      {3, functions[random() % 6]},
      {5, modes[random() % 5]},
      {8, masks[random() % 5]},
  };
  for (const auto& [index, value] : registers) {
    for (pc::Vga* vga : {&a, &b}) {
      vga->OutPort(0x3CE, index);
      vga->OutPort(0x3CF, value);
    }
  }
  const std::uint8_t mapMasks[] = {0x0F, 0x0F, 0x0F, 0x01, 0x02, 0x04, 0x08, static_cast<std::uint8_t>(random() & 15)};
  const std::uint8_t mapMask = mapMasks[random() % 8];
  for (pc::Vga* vga : {&a, &b}) {
    vga->OutPort(0x3C4, 2);
    vga->OutPort(0x3C5, mapMask);
  }
}

// Sets both adapters' graphics registers (set/reset, enable set/reset, the
// function (replace), the mode, the bit mask) and all four planes' map mask.
void SetBoth(pc::Vga& a, pc::Vga& b, std::uint8_t setReset, std::uint8_t enableSetReset, std::uint8_t mode,
             std::uint8_t bitMask) {
  const std::uint8_t registers[][2] = {{0, setReset}, {1, enableSetReset}, {3, 0}, {5, mode}, {8, bitMask}};
  for (pc::Vga* vga : {&a, &b}) {
    for (const auto& [index, value] : registers) {
      vga->OutPort(0x3CE, index);
      vga->OutPort(0x3CF, value);
    }
    vga->OutPort(0x3C4, 2);
    vga->OutPort(0x3C5, 0x0F);
  }
}

BlockCase RandomBlock(std::mt19937& random) {
  BlockCase c;
  pc::VideoBlock& block = c.block;
  block.width = 1 + static_cast<int>(random() % 12);
  block.rows = 1 + static_cast<int>(random() % 20);
  const int strides[] = {80, block.width, block.width + 3, std::max(1, block.width - 1)};
  block.stride = strides[random() % 4];
  // Near the end of the planes now and then, so that a block wraps round.
  block.offset = static_cast<std::uint16_t>(random() % 5 == 0 ? 65536 - random() % 400 : random() % 38400);
  block.readFirst = random() % 2 == 0;
  block.value = static_cast<std::uint8_t>(random());
  if (random() % 2 == 0) {
    block.dataStride = block.width + static_cast<int>(random() % 3);
    c.data.resize(static_cast<std::size_t>(block.dataStride * block.rows));
    for (std::uint8_t& byte : c.data) byte = static_cast<std::uint8_t>(random());
    block.data = c.data.data();
  }
  if (random() % 2 == 0) {
    block.maskStride = random() % 3 == 0 ? 0 : block.width;
    c.masks.resize(static_cast<std::size_t>(block.width * block.rows));
    for (std::uint8_t& byte : c.masks) byte = random() % 4 == 0 ? 0xFF : static_cast<std::uint8_t>(random());
    block.masks = c.masks.data();
  }
  c.description = "offset " + std::to_string(block.offset) + " width " + std::to_string(block.width) + " rows " +
                  std::to_string(block.rows) + " stride " + std::to_string(block.stride) +
                  (block.data ? " data" : " value") + (block.masks ? " masks" : "") +
                  (block.readFirst ? " read first" : "");
  return c;
}

::testing::AssertionResult SameAdapters(pc::Vga& a, pc::Vga& b) {
  for (int p = 0; p < pc::Vga::kPlanes; ++p) {
    for (int i = 0; i < pc::Vga::kPlaneSize; ++i) {
      if (a.Plane(p)[i] != b.Plane(p)[i]) {
        return ::testing::AssertionFailure() << "plane " << p << " byte " << i << ": " << int{a.Plane(p)[i]}
                                             << " against " << int{b.Plane(p)[i]};
      }
    }
  }
  for (int index = 0; index < 16; ++index) {
    if (a.GraphicsRegister(index) != b.GraphicsRegister(index)) {
      return ::testing::AssertionFailure() << "graphics register " << index;
    }
  }
  if (a.MapMask() != b.MapMask() || a.InPort(0x3CE) != b.InPort(0x3CE)) {
    return ::testing::AssertionFailure() << "map mask or graphics index";
  }
  // Write mode 1 stores the latches as they are: the same latches, the same bytes.
  for (pc::Vga* vga : {&a, &b}) {
    vga->OutPort(0x3C4, 2);
    vga->OutPort(0x3C5, 0x0F);
    vga->OutPort(0x3CE, 5);
    vga->OutPort(0x3CF, 0x01);
    vga->Write(0xFFFF, 0);
  }
  for (int p = 0; p < pc::Vga::kPlanes; ++p) {
    if (a.Plane(p)[0xFFFF] != b.Plane(p)[0xFFFF]) return ::testing::AssertionFailure() << "latch " << p;
  }
  return ::testing::AssertionSuccess();
}

TEST(VgaBlock, WritesWhatTheByteLoopWritesInAnyState) {
  auto fast = std::make_unique<pc::Vga>();
  auto bytes = std::make_unique<pc::Vga>();
  std::mt19937 random(1234);
  for (int trial = 0; trial < 600; ++trial) {
    SameStart(*fast, *bytes, random);
    const BlockCase c = RandomBlock(random);
    const int mode = bytes->GraphicsRegister(5);
    fast->WriteBlock(c.block);
    bytes->WriteBlockByBytes(c.block);
    ASSERT_TRUE(SameAdapters(*fast, *bytes)) << "trial " << trial << ": " << c.description << ", mode " << mode;
  }
}

// The states drawing in colours uses, each against the byte loop at every
// width up to half a row: painting in write mode 2, set/reset on all
// planes, data with set/reset on some planes; through a fixed mask, a mask
// a byte or a mask a column; read first or not; rows apart or one after the other.
TEST(VgaBlock, DrawingInColoursWritesWhatTheByteLoopWritesAtEveryWidth) {
  struct State {
    const char* name;
    std::uint8_t mode, enableSetReset, setReset, bitMask;
    bool data;
  };
  const State states[] = {{"write mode 2", 0x02, 0x00, 0x00, 0xFF, false},
                          {"write mode 2, partial mask", 0x02, 0x00, 0x00, 0x3C, false},
                          {"set/reset", 0x00, 0x0F, 0x0A, 0xFF, false},
                          {"data", 0x00, 0x00, 0x00, 0xFF, true},
                          {"data and set/reset", 0x00, 0x09, 0x08, 0xFF, true},
                          {"data, partial mask", 0x00, 0x02, 0x0F, 0x81, true}};
  auto fast = std::make_unique<pc::Vga>();
  auto bytes = std::make_unique<pc::Vga>();
  std::mt19937 random(77);
  for (const State& state : states) {
    for (int width = 1; width <= 40; ++width) {
      for (int variant = 0; variant < 6; ++variant) {
        SameStart(*fast, *bytes, random);
        SetBoth(*fast, *bytes, state.setReset, state.enableSetReset, state.mode, state.bitMask);
        pc::VideoBlock block;
        block.width = width;
        block.rows = 1 + variant * 2;
        block.stride = variant % 2 == 0 ? 80 : width;
        block.offset = static_cast<std::uint16_t>(random() % 30000);
        block.readFirst = variant != 1;
        block.value = static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> data(static_cast<std::size_t>(width * block.rows));
        std::vector<std::uint8_t> masks(data.size());
        for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
        for (std::uint8_t& byte : masks) byte = static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random());
        if (state.data) {
          block.data = data.data();
          block.dataStride = width;
        }
        if (variant >= 2) {
          block.masks = masks.data();
          block.maskStride = variant >= 4 ? 0 : width;
        }
        fast->WriteBlock(block);
        bytes->WriteBlockByBytes(block);
        ASSERT_TRUE(SameAdapters(*fast, *bytes)) << state.name << ", width " << width << ", variant " << variant;
      }
    }
  }
}

// Boxes whose columns keep their masks from row to row, in the shapes the
// desktop draws (a frame's sides, a box with partial edges, a label's box)
// and the odd ones (empty columns anywhere, all empty, wider than two
// words), in each state drawing in colours uses, against the byte loop.
TEST(VgaBlock, BoxesWithTheSameMasksInEveryRowWriteWhatTheByteLoopWrites) {
  struct Shape {
    const char* name;
    std::vector<std::uint8_t> masks;
  };
  const Shape shapes[] = {
      {"a frame's sides", {0x01, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {"a frame's top and bottom", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x80}},
      {"a label's box", {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0}},
      {"one column", {0x18}},
      {"two full bytes", {0xFF, 0xFF}},
      {"three bytes", {0x3F, 0xFF, 0xE0}},
      {"sixteen full bytes", std::vector<std::uint8_t>(16, 0xFF)},
      {"seventeen bytes", {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                           0xF0}},
      {"empty at both ends", {0x00, 0xFF, 0x81, 0xFF, 0x00}},
      {"empty between full runs", {0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
      {"all empty", {0x00, 0x00, 0x00}},
      {"partial between full runs", {0xFF, 0x5A, 0xFF, 0xFF, 0xA5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  struct State {
    const char* name;
    std::uint8_t mode, enableSetReset, setReset;
    bool data;
  };
  const State states[] = {{"write mode 2", 0x02, 0x00, 0x00, false},
                          {"set/reset", 0x00, 0x0F, 0x06, false},
                          {"write mode 0, a value", 0x00, 0x00, 0x00, false},
                          {"data", 0x00, 0x00, 0x00, true},
                          {"data and set/reset", 0x00, 0x05, 0x0C, true}};
  auto fast = std::make_unique<pc::Vga>();
  auto bytes = std::make_unique<pc::Vga>();
  std::mt19937 random(2024);
  for (const Shape& shape : shapes) {
    for (const State& state : states) {
      for (const int rows : {1, 2, 10, 32}) {
        SameStart(*fast, *bytes, random);
        SetBoth(*fast, *bytes, state.setReset, state.enableSetReset, state.mode, 0xFF);
        pc::VideoBlock block;
        block.width = static_cast<int>(shape.masks.size());
        block.rows = rows;
        block.stride = rows == 2 ? 33 * 80 : 80;  // a frame's two edges lie 33 rows apart
        block.offset = static_cast<std::uint16_t>(random() % 30000);
        block.readFirst = true;
        block.value = static_cast<std::uint8_t>(random());
        block.masks = shape.masks.data();
        block.maskStride = 0;
        std::vector<std::uint8_t> data(static_cast<std::size_t>(block.width * rows));
        for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
        if (state.data) {
          block.data = data.data();
          block.dataStride = block.width;
        }
        fast->WriteBlock(block);
        bytes->WriteBlockByBytes(block);
        ASSERT_TRUE(SameAdapters(*fast, *bytes)) << shape.name << ", " << state.name << ", " << rows << " rows";
      }
    }
  }
}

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

// --- WritePlanes: a planar image, each plane by itself -----------------------------

// Everything SameAdapters compares, and the sequencer's index and the rows'
// generations too (WritePlanes selects the planes through the sequencer).
::testing::AssertionResult SamePlanarAdapters(pc::Vga& a, pc::Vga& b) {
  if (a.InPort(0x3C4) != b.InPort(0x3C4)) return ::testing::AssertionFailure() << "sequencer index";
  if (a.Generation() != b.Generation()) return ::testing::AssertionFailure() << "generation";
  for (int row = 0; row <= pc::Vga::kPlaneSize / pc::Vga::kRowBytes; ++row) {
    if (a.RowGeneration(row) != b.RowGeneration(row)) return ::testing::AssertionFailure() << "row generation " << row;
  }
  return SameAdapters(a, b);
}

// A register state by its writes: graphics controller (index, value) pairs.
struct RegisterState {
  const char* name;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> graphics;
};

// Where a block lies and how its data and masks are laid out.
struct PlanarPlace {
  const char* name;
  int offset, width, rows, stride;
  int dataStride, planeStep;  // planeStep 0: each plane's rows after the plane before's
  bool masks, readFirst;
};

const RegisterState kRegisterStates[] = {
    {"defaults", {}},
    {"exclusive-or", {{3, 0x18}}},
    {"and", {{3, 0x08}}},
    {"or", {{3, 0x10}}},
    {"partial bit mask", {{8, 0x3C}}},
    {"empty bit mask, exclusive-or", {{8, 0x00}, {3, 0x18}}},
    {"rotated", {{3, 0x03}}},
    {"set/reset in two planes", {{0, 0x05}, {1, 0x06}}},
    {"set/reset enabled for none", {{0, 0x0F}, {1, 0x00}}},
    {"write mode 1", {{5, 0x01}}},
    {"write mode 2", {{5, 0x02}}},
    {"write mode 3", {{5, 0x03}, {0, 0x09}}},
    {"read mode 1", {{5, 0x08}, {2, 0x05}, {7, 0x0B}}},
};

const PlanarPlace kPlanarPlaces[] = {
    // An image's tile: each row its four plane rows side by side.
    {"tile at the top left", 0, 4, 32, 80, 16, 4, false, false},
    {"tile at the bottom right", 479 * 80 - 31 * 80 + 76, 4, 32, 80, 16, 4, false, false},
    {"tile, read first", 2000, 4, 32, 80, 16, 4, false, true},
    // An image at any x: each row five bytes through masks, planes eight bytes apart.
    {"shifted, masks", 64 * 80 + 8, 5, 32, 80, 32, 8, true, true},
    {"shifted, one mask a row", 64 * 80 + 8, 5, 32, 80, 32, 8, true, true},
    {"aligned through masks", 100 * 80 + 20, 4, 32, 80, 32, 8, true, true},
    {"clipped at the left edge", 200 * 80, 3, 32, 80, 32, 8, true, true},
    {"clipped at the right edge", 300 * 80 + 78, 2, 32, 80, 32, 8, true, true},
    {"clipped at the top, one byte", 79, 1, 5, 80, 32, 8, true, true},
    {"clipped at the bottom", 470 * 80 + 40, 5, 10, 80, 32, 8, true, true},
    {"masks, not read first", 5000, 5, 7, 80, 32, 8, true, false},
    {"wide, masks", 6000, 12, 3, 80, 12, 0, true, true},
    {"rows side by side", 7000, 6, 4, 6, 6, 0, false, false},
    // Blocks the row pass must leave to the loop: past the end of the planes, rows over each other.
    {"wraps round the planes", 65536 - 2 * 80 + 78, 5, 4, 80, 32, 8, true, true},
    {"tile wrapping", 65536 - 80 * 10, 4, 32, 80, 16, 4, false, false},
    {"rows over each other", 9000, 5, 6, 3, 32, 8, true, true},
};

TEST(VgaPlanes, WritesWhatTheLoopOverThePlanesWritesInEachStateAndPlace) {
  auto fast = std::make_unique<pc::Vga>();
  auto bytes = std::make_unique<pc::Vga>();
  std::mt19937 random(99);
  for (const RegisterState& registers : kRegisterStates) {
    for (const PlanarPlace& place : kPlanarPlaces) {
      SameStart(*fast, *bytes, random);
      for (pc::Vga* vga : {fast.get(), bytes.get()}) {
        vga->OutPort(0x3CE, 3);  // no rotation or function unless the state says so
        vga->OutPort(0x3CF, 0);
        vga->OutPort(0x3CE, 1);
        vga->OutPort(0x3CF, 0);
        vga->OutPort(0x3CE, 5);
        vga->OutPort(0x3CF, 0);
        vga->OutPort(0x3CE, 8);
        vga->OutPort(0x3CF, 0xFF);
        for (const auto& [index, value] : registers.graphics) {
          vga->OutPort(0x3CE, index);
          vga->OutPort(0x3CF, value);
        }
        vga->OutPort(0x3C4, 0);  // some other sequencer register selected
      }
      const int planeStep = place.planeStep != 0 ? place.planeStep : place.dataStride * place.rows;
      std::vector<std::uint8_t> data(static_cast<std::size_t>(3 * planeStep + place.dataStride * place.rows));
      for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
      std::vector<std::uint8_t> masks(static_cast<std::size_t>(place.width * place.rows));
      for (std::uint8_t& byte : masks) byte = random() % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(random());
      pc::VideoBlock block;
      block.offset = static_cast<std::uint16_t>(place.offset);
      block.width = place.width;
      block.rows = place.rows;
      block.stride = place.stride;
      block.data = data.data();
      block.dataStride = place.dataStride;
      block.readFirst = place.readFirst;
      if (place.masks) {
        block.masks = masks.data();
        block.maskStride = std::string(place.name).find("one mask a row") != std::string::npos ? place.width : 0;
      }
      static_cast<void>(fast->Generation());  // both looked at: the next write moves the generation on
      static_cast<void>(bytes->Generation());
      fast->WritePlanes(block, planeStep);
      bytes->WritePlanesByBytes(block, planeStep);
      EXPECT_EQ(fast->MapMask(), 0x08) << registers.name << ", " << place.name;
      ASSERT_TRUE(SamePlanarAdapters(*fast, *bytes)) << registers.name << ", " << place.name;
    }
  }
}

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
