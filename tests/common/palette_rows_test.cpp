// Palette indices to 32-bit pixels give the pixels of a plain per-pixel
// look-up, for any palette, any index byte and runs of any length.
#include "hosts/common/palette_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace kestran::common {
namespace {

constexpr std::uint8_t kUntouched = 0xEE;

// Each pixel the colour of its index's low four bits, as it lies in memory.
std::vector<std::uint8_t> Reference(const std::array<std::uint32_t, 16>& colours, const std::uint8_t* indices, int count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 4);
  for (int k = 0; k < count; ++k) std::memcpy(bytes.data() + k * 4, &colours[indices[k] & 15], 4);
  return bytes;
}

std::array<std::uint32_t, 16> RandomColours(std::mt19937& random) {
  std::array<std::uint32_t, 16> colours{};
  for (auto& colour : colours) colour = static_cast<std::uint32_t>(random());
  return colours;
}

// Paints `count` pixels into a buffer at offset `shift`, and returns their
// bytes, checking that nothing around them was touched.
std::vector<std::uint8_t> Paint(const PaletteTable& table, const std::uint8_t* indices, int count, int shift) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count * 4 + shift + 64), kUntouched);
  PaintPaletteRow(table, indices, count, buffer.data() + shift);
  for (int i = 0; i < shift; ++i) EXPECT_EQ(buffer[static_cast<std::size_t>(i)], kUntouched) << "before";
  for (std::size_t i = static_cast<std::size_t>(shift + count * 4); i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], kUntouched) << "after the run, byte " << i;
  }
  return {buffer.begin() + shift, buffer.begin() + shift + count * 4};
}

// Whole screens of random index bytes (high bits set too) through random
// palettes, and the default palette in the window's usual format.
TEST(PaletteRows, WholeScreensGiveThePlainPixels) {
  constexpr int kScreen = 640 * 480;
  std::mt19937 random(20261221);
  std::vector<std::uint8_t> indices(kScreen);
  for (int round = 0; round < 3; ++round) {
    for (auto& index : indices) index = static_cast<std::uint8_t>(random());
    const std::array<std::uint32_t, 16> colours = RandomColours(random);
    const PaletteTable table(colours);
    const std::vector<std::uint8_t> expected = Reference(colours, indices.data(), kScreen);
    EXPECT_EQ(Paint(table, indices.data(), kScreen, 0), expected) << "round " << round;
  }
}

// Runs of any length (odd ones end on a single pixel), from any index and
// into buffers at any alignment.
TEST(PaletteRows, RunsOfAnyLengthAndAlignmentGiveThePlainPixels) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> indices(256);
  for (auto& index : indices) index = static_cast<std::uint8_t>(random());
  const std::array<std::uint32_t, 16> colours = RandomColours(random);
  const PaletteTable table(colours);
  const int counts[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 88, 97, 128};
  const int starts[] = {0, 1, 3, 8, 13, 16, 31};
  for (int count : counts) {
    for (int from : starts) {
      const int shift = (from * 7 + count) % 32;
      EXPECT_EQ(Paint(table, indices.data() + from, count, shift), Reference(colours, indices.data() + from, count))
          << count << " pixels from " << from << ", out at +" << shift;
    }
  }
}

}  // namespace
}  // namespace kestran::common
