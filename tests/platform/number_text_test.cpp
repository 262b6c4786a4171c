// ParseInt: a signed number read from text.
#include "platform/number_text.h"

#include <gtest/gtest.h>

namespace kestran {
namespace {

TEST(ParseInt, ReadsASignedNumberAndWrapsTo16Bits) {
  struct Case {
    const char* text;
    std::int16_t value;
  };
  // Blanks are skipped even between digits, while a letter or later sign ends the number. 40000
  // becomes 40000 - 65536 = -25536; twenty nines give -1 because 65536 divides 10^20.
  const Case cases[] = {
      {"  -12", -12}, {"1 2", 12},     {"+7a9", 7},       {"abc", 0},        {"-", 0},
      {"", 0},        {"    ", 0},     {"40000", -25536}, {"99999", -31073}, {"-32768", -32768},
      {"32767", 32767}, {"-40000", 25536}, {"12  ", 12},  {"2   ", 2},       {"+", 0},
      {"- 5", -5},    {"007", 7},      {"1-2", 1},        {"99999999999999999999", -1},  // wraps, no overflow
  };
  // The quotes keep empty and blank-only texts visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kestran
