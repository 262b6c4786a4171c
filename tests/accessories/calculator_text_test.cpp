// The calculator's display texts for values the keys cannot easily reach.
#include <gtest/gtest.h>

#include <limits>

#include "accessories/calculator_arithmetic.h"

namespace kestran {
namespace {

// Runs tables of hundredths through the two text functions and compares each result with a
// literal, up to both ends of the 32-bit range.
TEST(CalculatorText, FormatsHundredthsWithTwoDecimals) {
  const struct {
    // In hundredths: -5 divided by 100 is 0, so the minus in "-0.05" cannot come from the integer
    // part.
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {7, "0.07"},
      {123, "1.23"},
      {-5, "-0.05"},
      {-123456, "-1234.56"},
      {100, "1.00"},
      {-100, "-1.00"},
      {std::numeric_limits<std::int32_t>::max(), "21474836.47"},
      {std::numeric_limits<std::int32_t>::min(), "-21474836.48"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCalculatorValue(c.value), c.text) << c.value;
}

// The fraction is dropped before conversion: -25500 becomes -255, whose 32-bit pattern is
// FFFFFF01.
TEST(CalculatorText, HexadecimalShowsTheIntegerPartInTwosComplement) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {25500, "FF"},
      {25599, "FF"},
      {99, "0"},
      {-99, "0"},  // truncated toward zero
      {-100, "FFFFFFFF"},
      {-25500, "FFFFFF01"},
      {std::numeric_limits<std::int32_t>::max(), "147AE14"},
      {std::numeric_limits<std::int32_t>::min(), "FEB851EC"},
  };
  // EXPECT_EQ lets the loop continue after a mismatch, so the streamed value identifies each
  // failing row.
  for (const auto& c : cases) EXPECT_EQ(CalculatorHexText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kestran
