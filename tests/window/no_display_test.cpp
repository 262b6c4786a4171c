// Where there is no display, the window host says so in one line and ends,
// instead of running an invisible desktop on SDL's offscreen driver; SDL
// probes only the display systems the environment offers. On a bare
// console (SDL_VIDEODRIVER=kmsdrm) a missing or refused DRM device is said
// the same way, before the notice; an input device that cannot be read is
// a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/temporary_directory.h"
#include "hosts/sdl/video_driver.h"
#include "tests/support/run_program.h"

namespace kestran::sdl {
namespace {

const DeviceLook kNoDevice{};
const DeviceLook kUsable{1, true, "/dev/dri/card0", ""};
const DeviceLook kRefusedCard{2, false, "/dev/dri/card0", "Permission denied"};
const DeviceLook kRefusedEvent{3, false, "/dev/input/event0", "Permission denied"};

struct DriverCase {
  const char* name;
  DisplayEnvironment environment;
  std::string drivers;
  std::vector<std::string> noDisplay;  // what the one line must say; none: a window is tried
  std::vector<std::string> warning;
};

class VideoDriverTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriverTest, ChoosesWhatTheEnvironmentOffers) {
  const DriverCase& c = GetParam();
  const DriverChoice choice = ChooseVideoDriver(c.environment);
  EXPECT_EQ(choice.drivers, c.drivers);
  EXPECT_EQ(choice.noDisplay.empty(), c.noDisplay.empty()) << choice.noDisplay;
  for (const std::string& part : c.noDisplay) {
    EXPECT_NE(choice.noDisplay.find(part), std::string::npos) << choice.noDisplay;
  }
  EXPECT_EQ(choice.warning.empty(), c.warning.empty()) << choice.warning;
  for (const std::string& part : c.warning) EXPECT_NE(choice.warning.find(part), std::string::npos) << choice.warning;
  EXPECT_EQ(std::count(choice.noDisplay.begin(), choice.noDisplay.end(), '\n'), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, VideoDriverTest,
    ::testing::Values(
        DriverCase{"nothing", {nullptr, nullptr, nullptr, {}, {}}, "",
                   {"no display", "SDL_VIDEODRIVER=kmsdrm", "--headless"}, {}},
        DriverCase{"empty variables", {"", "", "", {}, {}}, "", {"no display"}, {}},
        DriverCase{"X11 only: no Wayland probe", {nullptr, nullptr, ":0", {}, {}}, "x11", {}, {}},
        DriverCase{"Wayland only", {nullptr, "wayland-0", nullptr, {}, {}}, "wayland", {}, {}},
        DriverCase{"both", {nullptr, "wayland-0", ":0", {}, {}}, "x11,wayland", {}, {}},
        DriverCase{"offscreen when named", {"offscreen", nullptr, nullptr, {}, {}}, "", {}, {}},
        DriverCase{"dummy where the DRM device is missing", {"dummy", nullptr, nullptr, kNoDevice, kNoDevice}, "",
                   {}, {}},
        DriverCase{"kmsdrm with its devices", {"kmsdrm", nullptr, nullptr, kUsable, kUsable}, "", {}, {}},
        DriverCase{"kmsdrm beside a display: the user's choice", {"kmsdrm", nullptr, ":0", kUsable, kUsable}, "",
                   {}, {}},
        DriverCase{"kmsdrm where the DRM device is missing", {"kmsdrm", nullptr, nullptr, kNoDevice, kUsable}, "",
                   {"SDL_VIDEODRIVER=kmsdrm", "no DRM device (/dev/dri/card*)", "--headless"}, {}},
        DriverCase{"kmsdrm where the DRM device is refused", {"kmsdrm", nullptr, nullptr, kRefusedCard, kUsable}, "",
                   {"/dev/dri/card0", "reading and writing", "(Permission denied)", "group video"}, {}},
        DriverCase{"kmsdrm without input devices", {"kmsdrm", nullptr, nullptr, kUsable, kNoDevice}, "", {},
                   {"no input device (/dev/input/event*)", "keyboard"}},
        DriverCase{"kmsdrm with the input devices refused", {"kmsdrm", nullptr, nullptr, kUsable, kRefusedEvent}, "",
                   {},
                   {"/dev/input/event0", "(Permission denied)", "group input"}}),
    [](const ::testing::TestParamInfo<DriverCase>& param) {
      std::string name;
      for (const char c : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(DeviceLookTest, CountsTheDevicesAndTellsWhyTheFirstCannotBeOpened) {
  const testing::TemporaryDirectory directory;
  EXPECT_EQ(LookAtDrmDevices(directory.Path() / "missing").found, 0);
  // A dangling link is a device node the driver cannot open; a node of
  // another kind (renderD128) is not looked at.
  std::filesystem::create_symlink(directory.Path() / "gone", directory.File("card0"));
  std::ofstream(directory.File("renderD128")) << "";
  DeviceLook look = LookAtDrmDevices(directory.Path());
  EXPECT_EQ(look.found, 1);
  EXPECT_FALSE(look.usable);
  EXPECT_EQ(look.firstPath, directory.File("card0").string());
  EXPECT_EQ(look.firstRefusal, "No such file or directory");
  // A second card that opens makes the look usable (SDL picks the card that has a screen).
  std::ofstream(directory.File("card1")) << "";
  look = LookAtDrmDevices(directory.Path());
  EXPECT_EQ(look.found, 2);
  EXPECT_TRUE(look.usable);
  std::ofstream(directory.File("event3")) << "";
  EXPECT_TRUE(LookAtInputDevices(directory.Path()).usable);
}

testing::ProgramOutcome RunWithoutDisplay(const std::string& videoDriver) {
  const testing::TemporaryDirectory directory;
  std::ofstream(directory.File("MAIN.MNU"), std::ios::binary) << std::string(555, ' ');
  // The time limit only guards against the old fault, a desktop that runs forever.
  const std::string environment = "timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" +
                                  (videoDriver.empty() ? std::string() : " SDL_VIDEODRIVER=" + videoDriver);
  return testing::RunProgram(directory.Path(), {"--drive", "C=" + directory.Path().string(), "C:\\MAIN"}, environment);
}

TEST(NoDisplayTest, TheProgramSaysInOneLineThatThereIsNoDisplayAndEnds) {
  const testing::ProgramOutcome outcome = RunWithoutDisplay("");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.output, "") << "the notice was shown although no desktop can follow";
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
  EXPECT_NE(outcome.errors.find("no display"), std::string::npos) << outcome.errors;
  for (const char* way : {"SDL_VIDEODRIVER=kmsdrm", "--headless"}) {
    EXPECT_NE(outcome.errors.find(way), std::string::npos) << outcome.errors;
  }
}

TEST(NoDisplayTest, ABareConsoleWithoutADrmDeviceIsToldSoBeforeTheNotice) {
  if (LookAtDrmDevices().found > 0) GTEST_SKIP() << "this machine has a DRM device";
  const testing::ProgramOutcome outcome = RunWithoutDisplay("kmsdrm");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.output, "") << "the notice was shown although no desktop can follow";
  EXPECT_EQ(outcome.errors,
            "kestran: SDL_VIDEODRIVER=kmsdrm, but there is no DRM device (/dev/dri/card*): the kernel's graphics "
            "driver has shown no screen; run it with --headless --tape FILE where there is none\n");
}

}  // namespace
}  // namespace kestran::sdl
