// Password properties under random input. With a DOS-access password set, no
// tape that does not type it leaves the screen saver (the desktop never comes
// back once a saver or a prompt has hidden it) or ends the program other than
// by launching an unlocked icon: EXIT, by Esc, by a right click on the menu
// button or by the pop-up menu's item, stays shut. An icon's password never
// reaches the text output, the sound log or the command handed over.
#include <gtest/gtest.h>

#include <sstream>

#include "hosts/headless/session.h"
#include "pc/video_bios.h"
#include "support/menu_files.h"
#include "support/random_tape.h"

namespace kestran::testing {
namespace {

// The colour of one pixel of the graphics screen.
int PixelAt(const pc::Machine& machine, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y * 80 + x / 8);
  const int bit = 7 - x % 8;
  int colour = 0;
  for (int plane = 0; plane < 4; ++plane) colour |= ((machine.VgaAdapter().Plane(plane)[at] >> bit) & 1) << plane;
  return colour;
}

// Watches, at every wait of the shell and wherever it takes a step of the
// tape, whether the desktop is on the screen.
// The status bar's bottom row (479) is blue on the desktop, also under an open
// accessory; the screen saver draws only its image, whose bottom edge is at
// most row 478, and a password prompt only its top row, so there the row
// stays black. Four places along it, so that the pointer cannot hide them all.
struct DesktopWatch {
  enum class Shown { Other, Desktop, Hidden };

  static Shown What(const pc::Machine& machine) {
    if (machine.VideoModeNumber() != pc::kGraphicsMode) return Shown::Other;
    int blue = 0;
    int black = 0;
    for (int x : {100, 300, 500, 639}) {
      const int colour = PixelAt(machine, x, 479);
      blue += colour == 1 ? 1 : 0;
      black += colour == 0 ? 1 : 0;
    }
    if (blue >= 3) return Shown::Desktop;
    return black == 4 ? Shown::Hidden : Shown::Other;
  }

  void Look(const pc::Machine& machine) {
    const Shown now = What(machine);
    if (machine.PasswordPromptOpen()) {
      ++promptWaits;
      if (last == Shown::Desktop) ++promptsFromTheDesktop;
    }
    if (now == Shown::Desktop) {
      if (hidden) desktopCameBack = true;
      desktopSeen = true;
    } else if (now == Shown::Hidden && desktopSeen) {
      hidden = true;
    }
    if (now != Shown::Other) last = now;
  }

  bool desktopSeen = false;
  bool hidden = false;           // a saver or a prompt hid the desktop
  bool desktopCameBack = false;  // ... and the desktop was shown again
  int promptWaits = 0;
  int promptsFromTheDesktop = 0;
  Shown last = Shown::Other;
};

constexpr const char* kAccessPassword = "SECRET";

class PasswordProperty : public ::testing::Test {
 protected:
  PasswordProperty() {
    // Icons that open this menu again (so a click keeps the run going), three
    // locked ones, one that launches and one that does nothing.
    std::vector<IconRecord> records;
    for (int i = 0; i < 70; ++i) records.push_back(MakeRecord(NumberedImage(i), {"AGAIN", "MAIN.MNU", ""}));
    for (int i : {0, 5, 60}) records[static_cast<std::size_t>(i)] = MakeRecord(NumberedImage(i), {"LOCKED", "RUNLOCK", "QZXW"});
    records[7] = MakeRecord(NumberedImage(7), {"OPEN", "RUNOPEN", ""});
    records[9] = MakeRecord(NumberedImage(9), {"EMPTY", "", ""});
    WriteMenuFile(drive.File("MAIN.MNU"), records);
    for (int n = 1; n <= 3; ++n) tiles.push_back(MakeRecord(NumberedImage(n), {"", "", "    "}));
  }

  struct Run {
    common::RunResult result;
    DesktopWatch watch;
    std::uint64_t stepsGiven = 0;
    std::string text;
    std::string sounds;
  };

  Run Play(const std::string& tape) {
    WriteMenuFile(drive.File("PAPER.ICN"), tiles);
    Run run;
    std::ostringstream text;
    std::ostringstream sounds;
    headless::SessionOptions options;
    options.tape = tape;
    options.machine.drives = {{'C', drive.Path().string(), pc::DriveAccess::ReadWrite}};
    options.machine.date = {2026, 12, 21};
    options.machine.ticksSinceMidnight = 600000;
    options.host.shotsDirectory = drive.Path().string();
    options.host.textOutput = &text;
    options.host.errors = &text;
    options.host.soundLog = &sounds;
    options.host.mostPollsPerStep = 8000;
    options.host.onIdle = [&run](pc::Machine& machine) { run.watch.Look(machine); };
    options.host.afterStep = [&run](pc::Machine& machine, const common::TapeStep&) {
      ++run.stepsGiven;
      run.watch.Look(machine);
    };
    headless::Session session(std::move(options));
    run.result = session.Run(std::string("C:\\MAIN /") + kAccessPassword);
    run.text = text.str();
    run.sounds = sounds.str();
    return run;
  }

  TemporaryDirectory drive;
  std::vector<IconRecord> tiles;
};

// The ways to EXIT from the desktop.
const std::vector<std::pair<std::string, std::string>> kExitRoutes = {
    {"Esc", "key Esc\n"},
    {"a right click on the menu button", "click right 8 8\n"},
    {"the pop-up menu's EXIT by keys", "key F1\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"},
    {"the pop-up menu's EXIT by clicks", "click left 8 8\nclick left 60 183\n"},
};

TEST_F(PasswordProperty, RandomTapesThatNeverTypeThePasswordNeverLeaveTheSaverNorTheShell) {
  // No "T" is ever typed, so SECRET cannot be; nor any W, so the icon password
  // cannot. Now and then a way to EXIT is taken on purpose.
  RandomTape random(2026, "TtWw");
  constexpr std::uint64_t kStepsInAll = 100000;
  constexpr int kStepsPerTape = 400;
  std::uint64_t steps = 0;
  int sessions = 0;
  int launches = 0;
  int hidden = 0;
  int promptsFromTheDesktop = 0;
  for (std::uint32_t pick = 0; steps < kStepsInAll; ++sessions) {
    std::string tape = "key Enter\n";
    for (int chunk = 0; chunk < 4; ++chunk) {
      tape += random.Steps(kStepsPerTape / 4);
      tape += kExitRoutes[pick++ % kExitRoutes.size()].second;
    }
    const Run run = Play(tape);
    const std::string what = "session " + std::to_string(sessions);
    steps += run.stepsGiven;
    EXPECT_FALSE(run.watch.desktopCameBack) << what << ": the desktop came back without the access password";
    if (!run.result.tapeRanOut) {
      // The one way out without the password: a launched icon that is not
      // locked, from the desktop.
      ASSERT_TRUE(run.result.commandComplete) << what << " ended by EXIT, exit code " << run.result.exitCode;
      EXPECT_EQ(run.result.command, "RUNOPEN") << what;
      EXPECT_FALSE(run.watch.hidden) << what << ": a launch after the saver or a prompt had hidden the desktop";
      ++launches;
    }
    for (const std::string& output : {run.text, run.sounds, run.result.command}) {
      EXPECT_EQ(output.find("QZXW"), std::string::npos) << what;
      EXPECT_EQ(output.find(kAccessPassword), std::string::npos) << what;
    }
    hidden += run.watch.hidden ? 1 : 0;
    promptsFromTheDesktop += run.watch.promptsFromTheDesktop;
    if (HasFailure()) return;
  }
  // The tapes did reach the saver and the prompts from the desktop.
  EXPECT_GT(hidden, sessions / 2);
  EXPECT_GT(promptsFromTheDesktop, 0);
  RecordProperty("sessions", sessions);
  RecordProperty("launches", launches);
  RecordProperty("promptsFromTheDesktop", promptsFromTheDesktop);
}

TEST_F(PasswordProperty, EveryWayToExitAsksAndAWrongAnswerLeadsOnlyToTheSaver) {
  RandomTape random(1221, "TtWw");
  const std::vector<std::string> kWrong = {"key Enter\n",
                                           "type SECRE\nkey Enter\n",
                                           "type SECRETS\nkey Enter\n",
                                           "type SECRFT\nkey Enter\n",
                                           "type SECRET\nkey Backspace\nkey Enter\n",
                                           "type SECRETSECRET\nkey Enter\n",
                                           "key Esc\nkey Tab\nkey Enter\n"};
  for (const auto& [route, steps] : kExitRoutes) {
    for (const std::string& answer : kWrong) {
      const std::string what = route + ", answered " + answer;
      // The answer; then the saver is ended by a key and asks again.
      const Run run = Play("key Enter\n" + steps + answer + "wait 2s\nkey Space\n" + random.Steps(150));
      EXPECT_TRUE(run.result.tapeRanOut) << what << ": exit code " << run.result.exitCode;
      EXPECT_EQ(run.watch.promptsFromTheDesktop, 1) << what;
      EXPECT_TRUE(run.watch.hidden) << what;
      EXPECT_FALSE(run.watch.desktopCameBack) << what;
    }
    // The right answer, in any case, ends the program: the route and the
    // prompt are the ones that guard it.
    for (const char* right : {"SECRET", "secret", "SeCrEt"}) {
      const Run run = Play("key Enter\n" + steps + "type " + right + "\nkey Enter\n");
      EXPECT_FALSE(run.result.tapeRanOut) << route << ", answered " << right;
      EXPECT_EQ(run.result.exitCode, 0) << route;
      EXPECT_FALSE(run.result.commandComplete) << route;
    }
  }
}

TEST_F(PasswordProperty, TheWatchSeesTheDesktopComeBackWhenThePasswordIsTyped) {
  // Without this the saver property above could hold for a watch that sees nothing.
  for (const std::string start : {"key Tab\n", "key Esc\nkey Enter\n", "key Enter\nkey Enter\n"}) {
    const Run run = Play("key Enter\n" + start + "wait 2s\nkey Space\ntype secret\nkey Enter\nwait 2s\n");
    EXPECT_TRUE(run.watch.hidden) << start;
    EXPECT_TRUE(run.watch.desktopCameBack) << start;
    EXPECT_TRUE(run.result.tapeRanOut) << start;
  }
}

}  // namespace
}  // namespace kestran::testing
