// A relative menu name is found in the user's working directory, also where
// DOS could not name that directory on the current drive: outside the mapped
// drive, or deeper than DOS's 63 characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/usage.h"
#include "support/menu_files.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

ProgramOutcome RunIn(const std::filesystem::path& directory, const std::vector<std::string>& words) {
  std::ofstream(directory / "steps.tape") << "key Enter\nshot desktop\n";
  std::vector<std::string> all = {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00"};
  all.insert(all.end(), words.begin(), words.end());
  return RunProgram(directory, all);
}

TEST(WorkingDirectory, ARelativeNameIsFoundInADirectoryDeeperThanDosCanName) {
  TemporaryDirectory root;
  std::filesystem::path deep = root.Path();
  for (int i = 0; i < 8; ++i) deep /= "level-" + std::to_string(i) + "-of-a-deep-tree";
  std::filesystem::create_directories(deep);
  WriteNumberedMenu(deep / "MAIN.MNU", 3);
  // A file of the same name at the drive's root must not be the one opened.
  WriteFileOfSize(root.File("MAIN.MNU"), 2);
  const ProgramOutcome outcome = RunIn(deep, {"--drive", "C=" + root.Path().string(), "MAIN"});
  EXPECT_EQ(outcome.exitCode, 3) << outcome.output << outcome.errors;  // the desktop, until the tape ran out
  EXPECT_EQ(outcome.output.find("ERROR!"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.errors.find("deeper than DOS's 63 characters"), std::string::npos) << outcome.errors;
  EXPECT_TRUE(std::filesystem::exists(deep / "desktop.png"));
}

TEST(WorkingDirectory, ARelativeNameIsFoundInADirectoryOutsideTheMappedDrive) {
  TemporaryDirectory drive;
  TemporaryDirectory here;
  WriteNumberedMenu(here.File("MAIN.MNU"), 3);
  WriteFileOfSize(drive.File("MAIN.MNU"), 2);
  const ProgramOutcome outcome = RunIn(here.Path(), {"--drive", "C=" + drive.Path().string(), "main"});
  EXPECT_EQ(outcome.exitCode, 3) << outcome.output << outcome.errors;
  EXPECT_EQ(outcome.output.find("ERROR!"), std::string::npos) << outcome.output;
  // Not there: the shell's message, and the front end tells where it looked.
  const ProgramOutcome missing = RunIn(here.Path(), {"--drive", "C=" + drive.Path().string(), "OTHER"});
  EXPECT_EQ(missing.exitCode, kFatalExitCode);
  EXPECT_NE(missing.output.find("ERROR! Invalid filename or disk full, OTHER.MNU"), std::string::npos)
      << missing.output;
  EXPECT_NE(missing.errors.find("outside drive C:"), std::string::npos) << missing.errors;
  EXPECT_NE(missing.errors.find("drive Z: for this run"), std::string::npos) << missing.errors;
}

TEST(WorkingDirectory, ANameWithADriveOrFromTheRootIsLeftAsItIs) {
  TemporaryDirectory drive;
  TemporaryDirectory here;
  WriteNumberedMenu(drive.File("MAIN.MNU"), 3);
  for (const std::string name : {"C:\\MAIN", "\\MAIN"}) {
    const ProgramOutcome outcome = RunIn(here.Path(), {"--drive", "C=" + drive.Path().string(), name});
    EXPECT_EQ(outcome.exitCode, 3) << name << outcome.output;
    EXPECT_TRUE(outcome.errors.find("for this run") == std::string::npos) << outcome.errors;
  }
}

}  // namespace
}  // namespace kestran::testing
