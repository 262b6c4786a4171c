// The program's read-only pages that are let go: only whole pages of its
// own read-only segments, never the page the code that lets them go runs in;
// and the program runs on, reading its code and data back from the file.
#include "app/start_code.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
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

struct SegmentCase {
  const char* name;
  std::uintptr_t first;
  std::uintptr_t last;
  std::uintptr_t keep;
  app::PageRange before;
  app::PageRange after;
};

std::string SegmentName(const ::testing::TestParamInfo<SegmentCase>& param) { return param.param.name; }

class SegmentPages : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentPages, LeaveThePageThatIsRunning) {
  const SegmentCase& c = GetParam();
  const app::SegmentPages pages = app::PagesToGiveBack(c.first, c.last, c.keep, 0x1000);
  EXPECT_EQ(pages.before.length, c.before.length);
  EXPECT_EQ(pages.after.length, c.after.length);
  if (c.before.length != 0) {
    EXPECT_EQ(pages.before.start, c.before.start);
  }
  if (c.after.length != 0) {
    EXPECT_EQ(pages.after.start, c.after.start);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentPages,
    ::testing::Values(
        SegmentCase{"running_elsewhere", 0x10000, 0x14000, 0x20010, {0x10000, 0x4000}, {}},
        SegmentCase{"running_in_the_middle", 0x10000, 0x14000, 0x12345, {0x10000, 0x2000}, {0x13000, 0x1000}},
        SegmentCase{"running_in_the_first_page", 0x10000, 0x14000, 0x10000, {}, {0x11000, 0x3000}},
        SegmentCase{"running_in_the_last_page", 0x10000, 0x14000, 0x13fff, {0x10000, 0x3000}, {}},
        SegmentCase{"one_page_that_is_running", 0x10000, 0x11000, 0x10800, {}, {}},
        SegmentCase{"empty", 0x10000, 0x10000, 0x20000, {}, {}}),
    SegmentName);

// The resident KiB of this program's own read-only mappings of its file.
long ResidentReadOnlyKib() {
  std::array<char, 4096> exe{};
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return -1;
  const std::string path(exe.data(), static_cast<std::size_t>(n));
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool ours = false;
  long kib = 0;
  while (std::getline(smaps, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      std::string perms, offset, device, inode, file;
      words >> perms >> offset >> device >> inode >> file;
      ours = file == path && perms.find('w') == std::string::npos;
    } else if (ours && first == "Rss:") {
      long value = 0;
      words >> value;
      kib += value;
    }
  }
  return kib;
}

const char kReadOnlyText[] = "read back from the file";

__attribute__((noinline)) int Sum(int a, int b) { return a + b; }

TEST(ProgramPages, LettingThemGoLeavesTheProgramRunning) {
  const std::string text = kReadOnlyText;
  const long before = ResidentReadOnlyKib();
  app::ReleaseProgramPages();
  // Code and read-only data come back from the file on the next touch:
  // the program calls on, reads on and throws on (the unwind tables).
  const long after = ResidentReadOnlyKib();
  EXPECT_EQ(Sum(2, 3), 5);
  EXPECT_EQ(std::string(kReadOnlyText), text);
  EXPECT_THROW(throw std::runtime_error(text), std::runtime_error);
  EXPECT_LT(after, before);
  // Each start under --loop lets them go again.
  app::ReleaseProgramPages();
  EXPECT_EQ(Sum(4, 5), 9);
}

}  // namespace
}  // namespace kestran::testing
