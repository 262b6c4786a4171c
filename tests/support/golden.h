#pragma once
// Whole-screen golden pictures: a shot is compared with tests/data/golden/NAME.png.
// On a mismatch NAME-ACTUAL.png is written beside the test binary's working
// directory. To review and renew the pictures after an intended change:
//   KESTRAN_RENEW_GOLDEN=1 build/tests/kestran_tests --gtest_filter='Golden*'
// then look at the files in tests/data/golden/ and commit them.
#include <string>

#include "pc/machine.h"

namespace kestran::testing {

// Empty when the screen matches the golden picture (or it was renewed);
// otherwise what differs.
std::string CompareWithGolden(const pc::Machine& machine, const std::string& name);

// Reads a palette PNG written by the headless host into palette indices.
bool ReadPalettePng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& pixels);

}  // namespace kestran::testing
