#pragma once
// The one comparison of two pictures the tests use: how many pixels differ,
// where the first is, and the first few listed as "(x,y) is G, expected W".
#include <gtest/gtest.h>

#include <string>

namespace kestran::testing {

struct PixelDifferences {
  int count = 0;
  int firstX = -1;
  int firstY = -1;
  std::string listed;  // the first few, each "(x,y) is G, expected W;"
};

// `got(x, y)` and `want(x, y)` over a width x height picture, row by row.
template <typename Got, typename Want>
PixelDifferences ComparePixels(int width, int height, Got&& got, Want&& want, int listedAtMost = 5) {
  PixelDifferences differences;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int have = got(x, y);
      const int expected = want(x, y);
      if (have == expected) continue;
      if (differences.count == 0) {
        differences.firstX = x;
        differences.firstY = y;
      }
      if (++differences.count <= listedAtMost) {
        differences.listed += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(have) +
                              ", expected " + std::to_string(expected) + ";";
      }
    }
  }
  return differences;
}

inline ::testing::AssertionResult NoPixelDiffers(const PixelDifferences& differences) {
  if (differences.count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences.count << " pixels differ:" << differences.listed;
}

}  // namespace kestran::testing
