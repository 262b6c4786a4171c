// Password properties under random input: with a DOS-access password set, no
// tape that does not type it ends the program other than by launching an
// icon (EXIT stays shut), and an icon's password never reaches the text
// output, the sound log or the command handed over.
#include <gtest/gtest.h>

#include <sstream>

#include "hosts/headless/session.h"
#include "support/menu_files.h"
#include "support/random_tape.h"

namespace kestran::testing {
namespace {

TEST(PasswordProperty, RandomTapesThatNeverTypeThePasswordNeverLeave) {
  TemporaryDirectory drive;
  std::vector<IconRecord> records = NumberedRecords(70);
  for (int i : {0, 5, 60}) records[static_cast<std::size_t>(i)] = MakeRecord(NumberedImage(i), {"LOCKED", "RUNLOCK", "QZXW"});
  WriteMenuFile(drive.File("MAIN.MNU"), records);
  std::vector<IconRecord> tiles;
  for (int n = 1; n <= 3; ++n) tiles.push_back(MakeRecord(NumberedImage(n), {"", "", "    "}));

  // No "T" is ever typed, so SECRET cannot be; nor any W, so the icon password cannot.
  RandomTape random(2026, "TtWw");
  constexpr int kSessions = 50;
  constexpr int kStepsPerSession = 2000;  // 100,000 steps in all
  int launches = 0;
  for (int session = 0; session < kSessions; ++session) {
    WriteMenuFile(drive.File("PAPER.ICN"), tiles);
    std::ostringstream text;
    std::ostringstream sounds;
    headless::SessionOptions options;
    options.tape = "key Enter\n" + random.Steps(kStepsPerSession);
    options.machine.drives = {{'C', drive.Path().string(), pc::DriveAccess::ReadWrite}};
    options.machine.date = {2026, 12, 21};
    options.machine.ticksSinceMidnight = 600000;
    options.host.shotsDirectory = drive.Path().string();
    options.host.textOutput = &text;
    options.host.soundLog = &sounds;
    options.host.mostPollsPerStep = 8000;
    headless::Session run(std::move(options));
    const headless::SessionResult result = run.Run("C:\\MAIN /SECRET");
    if (!result.tapeRanOut) {
      // The one way out without the password: a launched icon (not a locked one).
      ASSERT_TRUE(result.commandComplete) << "session " << session << " ended by EXIT, exit code " << result.exitCode;
      EXPECT_NE(result.command, "RUNLOCK") << "session " << session;
      ++launches;
    }
    EXPECT_EQ(text.str().find("QZXW"), std::string::npos) << "session " << session;
    EXPECT_EQ(sounds.str().find("QZXW"), std::string::npos) << "session " << session;
    EXPECT_EQ(result.command.find("QZXW"), std::string::npos) << "session " << session;
  }
  RecordProperty("launches", launches);
}

}  // namespace
}  // namespace kestran::testing
