// The hand-off modes as a wrapper relies on them: file:PATH is written as the
// shots are (never through a link, nothing half-written) and exists only
// after a launch; an explicit mode that cannot be honoured fails with its
// own exit code and runs nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/menu_files.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

class HandoffModes : public ::testing::Test {
 protected:
  HandoffModes() {
    WriteMenuFile(directory.File("MAIN.MNU"),
                  std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Hand off", "echo HANDOFF-OK", ""})});
  }

  ProgramOutcome Run(const std::string& handoff, const std::string& tape) {
    std::ofstream(directory.File("steps.tape")) << tape;
    return RunProgram(directory.Path(), {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00",
                                         "--handoff", handoff, "MAIN"});
  }

  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') names.push_back(name);
    }
    return names;
  }

  static constexpr const char* kLaunch = "key Enter\nkey Enter\n";
  static constexpr const char* kExit = "key Enter\nkey Esc\n";
  TemporaryDirectory directory;
};

TEST_F(HandoffModes, ACommandFileReplacesALinkInsteadOfWritingThroughIt) {
  std::ofstream(directory.File("precious")) << "keep me";
  std::filesystem::create_symlink(directory.File("precious"), directory.File("cmd"));
  const ProgramOutcome outcome = Run("file:cmd", kLaunch);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_EQ(ReadWholeFile(directory.File("precious")), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(directory.File("cmd")));
  EXPECT_EQ(ReadWholeFile(directory.File("cmd")), "echo HANDOFF-OK\n");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(HandoffModes, ARunThatLaunchesNothingLeavesNoCommandFile) {
  // A wrapper tells EXIT from a launch by the file: an older one must go,
  // or it would run the last command again. What the name points at stays.
  std::ofstream(directory.File("target")) << "a file of the user's\n";
  struct Case {
    std::string name;
    std::string what;
  };
  for (const Case& old : std::vector<Case>{{"stale", "an older command file"},
                                           {"link-to-file", "a link to a file"},
                                           {"link-to-device", "a link to a device"}}) {
    SCOPED_TRACE(old.what);
    if (old.name == "stale") std::ofstream(directory.File(old.name)) << "rm -rf old\n";
    if (old.name == "link-to-file") std::filesystem::create_symlink(directory.File("target"), directory.File(old.name));
    if (old.name == "link-to-device") std::filesystem::create_symlink("/dev/null", directory.File(old.name));
    const ProgramOutcome outcome = Run("file:" + old.name, kExit);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    if (old.name == "link-to-device") {
      EXPECT_TRUE(std::filesystem::is_symlink(directory.File(old.name)));
    } else {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(directory.File(old.name))));
    }
    EXPECT_EQ(ReadWholeFile(directory.File("target")), "a file of the user's\n");
  }
}

TEST_F(HandoffModes, ACommandFileThatCannotBeWrittenSaysWhyAndEndsWithFour) {
  const ProgramOutcome outcome = Run("file:no-such-directory/cmd", kLaunch);
  EXPECT_EQ(outcome.exitCode, 4) << outcome.errors;
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("no-such-directory/cmd: No such file or directory"), std::string::npos)
      << outcome.errors;
}

TEST_F(HandoffModes, TtyWithoutATerminalFailsAndRunsNothing) {
  // Standard input is /dev/null: there is no terminal to push the command into.
  const ProgramOutcome outcome = Run("tty", kLaunch);
  EXPECT_EQ(outcome.exitCode, 7) << outcome.errors;
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("--handoff tty: standard input is no terminal"), std::string::npos)
      << outcome.errors;
  EXPECT_EQ(outcome.output.find("HANDOFF-OK"), std::string::npos) << "the command ran: " << outcome.output;
}

TEST_F(HandoffModes, PrintLeavesStandardOutputToTheCommandAlone) {
  // cmd=$(kestran --handoff print ...) takes the command, without the
  // notice; the text screen goes to standard error, and a run that launches
  // nothing writes nothing to standard output.
  const ProgramOutcome launched = Run("print", kLaunch);
  EXPECT_EQ(launched.exitCode, 0) << launched.errors;
  EXPECT_EQ(launched.output, "echo HANDOFF-OK\n");
  EXPECT_NE(launched.errors.find("Type any key"), std::string::npos) << launched.errors;
  const ProgramOutcome left = Run("print", kExit);
  EXPECT_EQ(left.exitCode, 0) << left.errors;
  EXPECT_EQ(left.output, "");
  // A fatal message, once, on standard error.
  std::filesystem::remove(directory.File("MAIN.MNU"));
  const ProgramOutcome missing = Run("print", kExit);
  EXPECT_EQ(missing.output, "");
  const std::string message = "ERROR! Invalid filename or disk full, MAIN.MNU";
  ASSERT_NE(missing.errors.find(message), std::string::npos) << missing.errors;
  EXPECT_EQ(missing.errors.find(message), missing.errors.rfind(message)) << missing.errors;
}

TEST_F(HandoffModes, AutoHeadlessStillPrints) {
  const ProgramOutcome outcome = Run("auto", kLaunch);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_NE(outcome.output.find("echo HANDOFF-OK\n"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.errors, "");
}

}  // namespace
}  // namespace kestran::testing
