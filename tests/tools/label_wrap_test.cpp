// A label of up to 20 characters becomes the desktop's two lines of 10: split
// at a blank where both parts fit, else cut after the tenth character.
#include <gtest/gtest.h>

#include "tools/kestran_menu/record_text.h"

namespace kestran::menu {
namespace {

struct WrapCase {
  const char* label;
  const char* first;
  const char* second;
  bool cut;
};

class WrapLabelTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLabelTest, SplitsWhereBothLinesFit) {
  const WrapCase& c = GetParam();
  const LabelLines lines = WrapLabel(c.label);
  EXPECT_EQ(lines.first, c.first) << c.label;
  EXPECT_EQ(lines.second, c.second) << c.label;
  EXPECT_EQ(lines.cut, c.cut) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, WrapLabelTest,
    ::testing::Values(WrapCase{"Tools", "Tools", "", false},
                      WrapCase{"Ten chars!", "Ten chars!", "", false},
                      WrapCase{"Tools sub-menu", "Tools", "sub-menu", false},
                      // The last blank that leaves both sides short enough.
                      WrapCase{"Two to the 8th", "Two to the", "8th", false},
                      WrapCase{"ABCDEFGHIJ KLMNOPQRS", "ABCDEFGHIJ", "KLMNOPQRS", false},
                      WrapCase{"Six times seven", "Six times", "seven", false},
                      // A blank too early leaves more than 10 behind it.
                      WrapCase{"A BCDEFGHIJKLMNOPQR", "A BCDEFGHI", "JKLMNOPQR", true},
                      WrapCase{"Spreadsheets", "Spreadshee", "ts", true}));

TEST(CodePage437Test, TextGoesToCodePage437AndBackWithTheScreensSymbols) {
  std::string problem;
  EXPECT_EQ(ToCodePage437("Café ☺ ½ ░", problem), std::optional<std::string>("Caf\x82 \x01 \xAB \xB0"));
  EXPECT_EQ(ReadableText("Caf\x82 \x01 \xAB \xB0"), std::optional<std::string>("Café ☺ ½ ░"));
  EXPECT_FALSE(ToCodePage437("€", problem));
  EXPECT_NE(problem.find("U+20AC"), std::string::npos) << problem;
  EXPECT_FALSE(ToCodePage437("tab\there", problem));
  EXPECT_FALSE(ToCodePage437("\xC3", problem));  // cut short
  EXPECT_NE(problem.find("UTF-8"), std::string::npos) << problem;
  EXPECT_FALSE(ReadableText(std::string("A\0B", 3)));  // a NUL has no character that comes back to it
}

}  // namespace
}  // namespace kestran::menu
