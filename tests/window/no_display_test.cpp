// Where there is no display, the window host says so in one line and ends,
// instead of running an invisible desktop on SDL's offscreen driver; SDL
// probes only the display systems the environment offers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/sdl/video_driver.h"
#include "tests/support/run_program.h"

namespace kestran::sdl {
namespace {

// Checks the choice of SDL's video driver in two ways: a table passes environments straight to
// ChooseVideoDriver, and one test runs the real program with the display variables removed. An
// environment in the table lists the named SDL driver, the Wayland display and the X11 display, in
// that order. An empty driver string is expected both when the user named a driver and when there
// is no display, so noDisplay tells the two apart.
struct DriverCase {
  const char* name;
  DisplayEnvironment environment;
  std::string drivers;
  bool noDisplay;
};

class VideoDriverTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriverTest, ChoosesWhatTheEnvironmentOffers) {
  const DriverCase& c = GetParam();
  const DriverChoice choice = ChooseVideoDriver(c.environment);
  EXPECT_EQ(choice.drivers, c.drivers);
  EXPECT_EQ(!choice.noDisplay.empty(), c.noDisplay);
}

// Empty variables count like missing ones, and X11 comes first when both displays are offered.
INSTANTIATE_TEST_SUITE_P(
    Environments, VideoDriverTest,
    ::testing::Values(DriverCase{"nothing", {nullptr, nullptr, nullptr}, "", true},
                      DriverCase{"empty variables", {"", "", ""}, "", true},
                      DriverCase{"X11 only: no Wayland probe", {nullptr, nullptr, ":0"}, "x11", false},
                      DriverCase{"Wayland only", {nullptr, "wayland-0", nullptr}, "wayland", false},
                      DriverCase{"both", {nullptr, "wayland-0", ":0"}, "x11,wayland", false},
                      DriverCase{"a driver named by the user", {"kmsdrm", nullptr, nullptr}, "", false},
                      DriverCase{"offscreen when named", {"offscreen", nullptr, nullptr}, "", false}),
    [](const ::testing::TestParamInfo<DriverCase>& param) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores in names, so "Wayland only" becomes
      // Wayland_only. The cast keeps std::isalnum defined for negative char values.
      for (const char c : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(NoDisplayTest, TheProgramSaysInOneLineThatThereIsNoDisplayAndEnds) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("kestran-no-display-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  {
    // The block closes the stream, so the menu is written out before the program starts.
    std::ofstream menu(directory / "MAIN.MNU", std::ios::binary);
    menu << std::string(555, ' ');
  }
  // The time limit only guards against the old fault, a desktop that runs forever.
  const testing::ProgramOutcome outcome = testing::RunProgram(
      directory, {"--drive", "C=" + directory.string(), "C:\\MAIN"},
      "timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=");
  std::filesystem::remove_all(directory);
  // If the time limit ended the run, timeout would return 124, so a program that hangs fails here
  // too.
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.output, "") << "the notice was shown although no desktop can follow";
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
  EXPECT_NE(outcome.errors.find("no display"), std::string::npos) << outcome.errors;
  // The single line also has to name both ways to go on without a display server.
  for (const char* way : {"SDL_VIDEODRIVER=kmsdrm", "--headless"}) {
    EXPECT_NE(outcome.errors.find(way), std::string::npos) << outcome.errors;
  }
}

}  // namespace
}  // namespace kestran::sdl
