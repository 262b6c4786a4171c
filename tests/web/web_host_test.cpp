// The web host over a page whose clock the test holds: what an idle tab
// costs (its waits), a launch and its screen, a restart on other files, the
// paper kept, and the pictures the canvas is given against the headless
// host's shots of the tape the page recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "fixtures/temporary_directory.h"
#include "hosts/headless/session.h"
#include "hosts/web/launch_screen.h"
#include "hosts/web/web_session.h"
#include "pc/screen_output.h"
#include "support/golden.h"
#include "tests/web/scripted_page.h"

namespace kestran::web {
namespace {

namespace fs = std::filesystem;
using testing::Button;
using testing::Key;
using testing::Named;
using testing::ScriptedPage;

class WebHostOnPage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"MAIN.MNU", "TOOLS.MNU", "PAPER.ICN"}) {
      fs::copy_file(fs::path(KESTRAN_DEMO_DIR) / file, drive.File(file));
    }
    settings.driveDirectory = drive.Path().string();
    settings.clock = *ParseStartClock("2026-12-21 10:00:00");
  }

  kestran::testing::TemporaryDirectory drive;
  RunSettings settings;
};

TEST_F(WebHostOnPage, AnIdleDesktopWakesThePageAboutTwiceASecond) {
  ScriptedPage page({{100, Key("Enter", "Enter")}, {20'100, Named(PageEventKind::Restart, "")}}, 60'000);
  const RunOutcome outcome = RunOnPage(page, settings, StartNotice::Show);
  ASSERT_TRUE(outcome.restart);
  // From a second after the desktop came to the restart: 19 seconds.
  const auto waits = std::count_if(page.waits.begin(), page.waits.end(),
                                   [](double at) { return at >= 1'100 && at < 20'100; });
  EXPECT_GE(waits, 19);  // the status clock's second is drawn
  EXPECT_LE(waits, 2 * 19 + 2);
  EXPECT_NE(page.text.find("Kestran"), std::string::npos) << page.text;  // the notice was shown as text
}

TEST_F(WebHostOnPage, ALaunchShowsItsCommandAtThePromptUntilAKey) {
  // Date and time, the second icon, is `date`.
  ScriptedPage page({{100, Key("Enter", "Enter")},
                     {1'000, Button(120, 40, true)},
                     {1'100, Button(120, 40, false)},
                     {3'000, Key("ShiftLeft", "Shift")},  // a modifier alone does not end it
                     {4'000, Key("Space", " ")}},
                    60'000);
  const RunOutcome outcome = RunOnPage(page, settings, StartNotice::Show);
  EXPECT_TRUE(outcome.end.Launched());
  EXPECT_EQ(outcome.end.command, "date");
  EXPECT_FALSE(outcome.restart);
  EXPECT_EQ(page.height, 400);
  EXPECT_EQ(page.text.rfind("C:\\>date\n\n" + std::string(kCannotRunLine) + "\n", 0), 0u) << page.text;
  EXPECT_GE(page.NowMs(), 4'000);  // it waited for the key, not for the Shift
}

TEST_F(WebHostOnPage, ARestartAskedForEndsTheRunWithItsDriveAndMenu) {
  ScriptedPage page({{100, Key("Enter", "Enter")}, {600, Named(PageEventKind::Restart, "/own\nC:\\MINE.MNU")}}, 60'000);
  const RunOutcome outcome = RunOnPage(page, settings, StartNotice::Show);
  ASSERT_TRUE(outcome.restart);
  EXPECT_EQ(outcome.restart->driveDirectory, "/own");
  EXPECT_EQ(outcome.restart->menu, "C:\\MINE.MNU");
  EXPECT_FALSE(outcome.end.Launched());
}

TEST_F(WebHostOnPage, FixedPaperIsToldToThePage) {
  ScriptedPage page({{100, Key("Enter", "Enter")},
                     {1'000, Key("KeyW", "w", true)},
                     {2'000, Key("KeyF", "f", true)},
                     {3'000, Named(PageEventKind::Restart, "")}},
                    60'000);
  (void)RunOnPage(page, settings, StartNotice::Show);
  ASSERT_FALSE(page.papersWritten.empty());
  EXPECT_EQ(page.papersWritten.front(), drive.File("PAPER.ICN").string());
}

TEST_F(WebHostOnPage, OnlyTheShellsOwnWritesOfPaperAreToldToThePage) {
  // PAPER.ICN changed on the host meanwhile, by another than the shell (as the
  // page writes a user's own file there before it restarts on it): while the
  // shell writes nothing, the idle desktop's wake-ups look at no file.
  ScriptedPage page({{100, Key("Enter", "Enter")}, {6'000, Named(PageEventKind::Restart, "")}}, 60'000);
  bool changed = false;
  page.afterEachWait = [&](double now) {
    if (changed || now < 2'000) return;
    changed = true;
    const std::string bytes = kestran::testing::ReadWholeFile(drive.File("PAPER.ICN"));
    drive.Write("PAPER.ICN", bytes + bytes);
  };
  (void)RunOnPage(page, settings, StartNotice::Show);
  ASSERT_TRUE(changed);
  EXPECT_TRUE(page.papersWritten.empty());
}

// The page's RGBA picture as palette indices of the default palette.
std::vector<std::uint8_t> Indices(const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> indices;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const std::uint32_t colour = std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2];
    const auto found = std::find(pc::kDefaultPalette.begin(), pc::kDefaultPalette.end(), colour);
    indices.push_back(static_cast<std::uint8_t>(found - pc::kDefaultPalette.begin()));
  }
  return indices;
}

TEST_F(WebHostOnPage, ItsPicturesAreTheHeadlessHostsOfTheTapeItRecorded) {
  std::ostringstream tape;
  settings.recording = &tape;
  ScriptedPage page({{50, Named(PageEventKind::Shot, "notice")},
                     {300, Key("Enter", "Enter")},
                     {900, Named(PageEventKind::Shot, "desktop")},
                     {1'000, Key("ArrowRight", "ArrowRight")},
                     {1'500, Key("PageDown", "PageDown")},
                     {4'000, Named(PageEventKind::Shot, "page-two")},
                     {4'100, Key("KeyN", "n", true)},
                     {4'200, Key("Digit7", "7")},
                     {6'300, Named(PageEventKind::Shot, "calculator")},
                     {6'400, Named(PageEventKind::Restart, "")}},
                    60'000);
  (void)RunOnPage(page, settings, StartNotice::Show);
  ASSERT_EQ(page.shots.size(), 4u) << tape.str();

  kestran::testing::TemporaryDirectory shots;
  headless::SessionOptions options;
  options.tape = tape.str();
  options.machine.drives = {pc::DriveMapping{'C', drive.Path().string(), pc::DriveAccess::ReadWrite}};
  options.machine.date = settings.clock.date;
  options.machine.ticksSinceMidnight = settings.clock.ticksSinceMidnight;
  options.host.shotsDirectory = shots.Path().string();
  headless::Session session(options);
  (void)session.Run("C:\\MAIN");
  for (const auto& [name, rgba] : page.shots) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(kestran::testing::ReadPalettePng(shots.File(name + ".png").string(), width, height, expected)) << name;
    EXPECT_EQ(Indices(rgba), expected) << name << "\n" << tape.str();
  }
}

}  // namespace
}  // namespace kestran::web
