// Planar bytes to palette indices give the bytes of the plain per-pixel
// rule, for a whole screen and for runs of any length at any alignment.
#include "pc/planar_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace kestran::testing {
namespace {

constexpr std::uint8_t kUntouched = 0xEE;

// Pixel k of byte column i: bit 7 - k of each plane, plane n as bit n.
std::vector<std::uint8_t> Reference(const std::array<std::vector<std::uint8_t>, 4>& planes, int from, int bytes) {
  std::vector<std::uint8_t> pixels;
  for (int i = from; i < from + bytes; ++i) {
    for (int k = 0; k < 8; ++k) {
      int index = 0;
      for (int p = 0; p < 4; ++p) index |= (planes[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] >> (7 - k) & 1) << p;
      pixels.push_back(static_cast<std::uint8_t>(index));
    }
  }
  return pixels;
}

std::array<std::vector<std::uint8_t>, 4> RandomPlanes(std::mt19937& random, int bytes) {
  std::array<std::vector<std::uint8_t>, 4> planes;
  for (auto& plane : planes) {
    plane.resize(static_cast<std::size_t>(bytes));
    for (auto& byte : plane) byte = static_cast<std::uint8_t>(random());
  }
  return planes;
}

// Expands `bytes` columns from column `from` into a buffer at offset `shift`,
// and returns the pixels written, checking nothing around them was touched.
std::vector<std::uint8_t> Expand(const std::array<std::vector<std::uint8_t>, 4>& planes, int from, int bytes,
                                 int shift) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes * 8 + shift + 16), kUntouched);
  pc::ExpandPlanarRow(planes[0].data() + from, planes[1].data() + from, planes[2].data() + from,
                      planes[3].data() + from, bytes, buffer.data() + shift);
  for (int i = 0; i < shift; ++i) EXPECT_EQ(buffer[static_cast<std::size_t>(i)], kUntouched) << "before";
  for (std::size_t i = static_cast<std::size_t>(shift + bytes * 8); i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], kUntouched) << "after the run, byte " << i;
  }
  return {buffer.begin() + shift, buffer.begin() + shift + bytes * 8};
}

TEST(PlanarRows, AWholeScreenGivesThePlainPixels) {
  constexpr int kScreenBytes = 80 * 480;
  std::mt19937 random(20261221);
  const auto planes = RandomPlanes(random, kScreenBytes);
  EXPECT_EQ(Expand(planes, 0, kScreenBytes, 0), Reference(planes, 0, kScreenBytes));
}

// Runs of any length, from any column and into buffers at any alignment.
TEST(PlanarRows, RunsOfAnyLengthAndAlignmentGiveThePlainPixels) {
  std::mt19937 random(11);
  const auto planes = RandomPlanes(random, 256);
  const int lengths[] = {0, 1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 79, 80, 81, 100};
  const int starts[] = {0, 1, 3, 8, 13, 16};
  for (int bytes : lengths) {
    for (int from : starts) {
      const int shift = (from * 5 + bytes) % 16;
      EXPECT_EQ(Expand(planes, from, bytes, shift), Reference(planes, from, bytes))
          << bytes << " columns from " << from << ", out at +" << shift;
    }
  }
}

}  // namespace
}  // namespace kestran::testing
