// The pages of the start's code that are let go: only whole pages between
// the two marks, never one that holds code outside them.
#include "app/start_code.h"

#include <gtest/gtest.h>

#include <string>

namespace kestran::testing {
namespace {

struct PagesCase {
  const char* name;
  std::uintptr_t first;
  std::uintptr_t last;
  std::uintptr_t start;
  std::uintptr_t length;
};

std::string CaseName(const ::testing::TestParamInfo<PagesCase>& param) { return param.param.name; }

class WholePages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(WholePages, AreTheOnesBetweenTheMarks) {
  const PagesCase& c = GetParam();
  const app::PageRange pages = app::WholePagesBetween(c.first, c.last, 0x1000);
  EXPECT_EQ(pages.length, c.length);
  if (c.length != 0) {
    EXPECT_EQ(pages.start, c.start);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Marks, WholePages,
    ::testing::Values(PagesCase{"marks_inside_pages", 0x10010, 0x14020, 0x11000, 0x3000},
                      PagesCase{"marks_on_page_starts", 0x10000, 0x14000, 0x10000, 0x4000},
                      PagesCase{"side_by_side", 0x10010, 0x10020, 0, 0},
                      PagesCase{"in_neighbouring_pages", 0x10ff0, 0x11010, 0, 0},
                      PagesCase{"last_before_first", 0x14000, 0x10000, 0, 0},
                      PagesCase{"one_whole_page", 0x10ff0, 0x12000, 0x11000, 0x1000}),
    CaseName);

TEST(StartCode, LettingGoOfItLeavesTheProgramRunning) {
  // In a link without the order the marks lie side by side and nothing goes;
  // with it the pages come back from the file when run. Either way the
  // program runs on, and may let go again (each start under --loop does).
  app::ReleaseStartCode();
  app::ReleaseStartCode();
  SUCCEED();
}

}  // namespace
}  // namespace kestran::testing
