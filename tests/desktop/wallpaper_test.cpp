// Counting the wallpapers of PAPER.ICN by its size.
#include "desktop/wallpaper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "fixtures/menu_files.h"
#include "hosts/headless/session.h"
#include "platform/usage.h"

namespace kestran {
namespace {

using testing::TemporaryDirectory;

// Checks how CountWallpapers turns the size of PAPER.ICN into a count of 555-byte records. Each
// test puts a file of a chosen size in a temporary directory, maps it as drive C: and runs the
// count inside a headless session. The code run there exits with 42 after the call, so the exit
// code tells a normal return from a fatal end.
struct CountCase {
  // Also the test's name suffix, so letters and digits only, as GoogleTest requires.
  const char* name;
  std::optional<std::uintmax_t> size;  // none: no PAPER.ICN
  std::int16_t count;
};
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }


class CountWallpapersTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountWallpapersTest, CountsWholeRecordsAndToleratesOneSpareByte) {
  const CountCase& c = GetParam();
  TemporaryDirectory directory;
  // No size leaves the directory without the file, unlike size 0, which makes an empty one.
  if (c.size) testing::WriteFileOfSize(directory.File("PAPER.ICN"), *c.size);
  headless::Session session({});
  session.Machine().DosServices().MapDrive('C', directory.Path().string());
  session.State().paperPath = "C:\\PAPER.ICN";
  // A stale count, so the cases expecting 0 pass only if the call stores it.
  session.State().wallpaperCount = 99;

  const common::RunResult result = session.RunCode([](ShellState& state) {
    CountWallpapers(state);
    state.machine->DosServices().Exit(42);
  });
  EXPECT_EQ(result.exitCode, 42) << "the program ended in CountWallpapers";
  EXPECT_EQ(session.State().wallpaperCount, c.count);
  EXPECT_TRUE(session.Host().TextLines().empty());
  // The size has to be found without a DOS open of the file.
  EXPECT_EQ(session.Machine().DosServices().Calls(pc::dos_function::kOpen), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CountWallpapersTest,
                         ::testing::Values(CountCase{"NoFile", std::nullopt, 0}, CountCase{"Empty", 0, 0},
                                           CountCase{"OneByte", 1, 0}, CountCase{"OneTile", 555, 1},
                                           CountCase{"ThreeTilesAndTheSpareByte", 555 * 3 + 1, 3},
                                           CountCase{"ManyTiles", 555 * 1000, 1000}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CountWallpapersFailureTest, ASizeOfNoWholeRecordsEndsTheProgramWithItsMessage) {
  // Remainders of 2, 554 and 2 bytes: 1667 is 3 * 555 + 2, one byte past the spare that 1666 is
  // allowed.
  for (const std::uintmax_t size : {std::uintmax_t{555 * 3 + 2}, std::uintmax_t{554}, std::uintmax_t{2}}) {
    SCOPED_TRACE(size);
    TemporaryDirectory directory;
    testing::WriteFileOfSize(directory.File("PAPER.ICN"), size);
    headless::Session session({});
    session.Machine().DosServices().MapDrive('C', directory.Path().string());
    session.State().paperPath = "C:\\PAPER.ICN";
    const common::RunResult result = session.RunCode([](ShellState& state) {
      CountWallpapers(state);
      state.machine->DosServices().Exit(42);
    });
    EXPECT_EQ(result.exitCode, kFatalExitCode);
    // Stops here when no text was written, as back() needs a line.
    ASSERT_FALSE(session.Host().TextLines().empty());
    EXPECT_EQ(session.Host().TextLines().back(), "ERROR! Invalid wallpaper file.");
    // The rejected file keeps its length.
    EXPECT_EQ(std::filesystem::file_size(directory.File("PAPER.ICN")), size);
  }
}

}  // namespace
}  // namespace kestran
