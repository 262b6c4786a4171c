// The kestran program's own command line, run as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/temporary_directory.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

using Outcome = ProgramOutcome;

// Runs the program with a list of words and judges it by exit code, output and error text. The
// helpers start it with the test's temporary directory and check the form of an error message. Bad
// usage must end with code 2 and one line on the error stream, so scripts can tell it from success
// and users see what to correct.
class CommandLineTest : public ::testing::Test {
 protected:
  Outcome Run(const std::vector<std::string>& words) { return RunProgram(directory.Path(), words); }
  // The first newline must also be the last character. Empty text, a missing final newline and a
  // second line all fail.
  static bool OneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
  }

  TemporaryDirectory directory;
};

TEST_F(CommandLineTest, AnUnknownOptionEndsWithTwoAndOneLine) {
  const Outcome outcome = Run({"--bogus"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("--bogus"), std::string::npos) << outcome.errors;
  EXPECT_TRUE(outcome.output.empty());
}

TEST_F(CommandLineTest, HelpEndsWithZero) {
  const Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.output.find("--headless"), std::string::npos);
  EXPECT_NE(outcome.output.find("--sound-log"), std::string::npos);
  EXPECT_TRUE(outcome.errors.empty()) << outcome.errors;
}

TEST_F(CommandLineTest, HeadlessNeedsATape) {
  const Outcome outcome = Run({"--headless", "MAIN"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("--tape"), std::string::npos) << outcome.errors;
}

TEST_F(CommandLineTest, ABadTapeLineEndsWithTwoNamingTheLine) {
  const std::string tape = directory.Write("bad.tape", "# start\nkey Enter\n\nwarp 9\nkey Esc\n");
  const Outcome outcome = Run({"--tape", tape, "--shots", directory.Path().string(), "MAIN"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("line 4"), std::string::npos) << outcome.errors;
  EXPECT_NE(outcome.errors.find("warp"), std::string::npos) << outcome.errors;
}

TEST_F(CommandLineTest, ATapeThatCannotBeReadEndsWithTwo) {
  const Outcome outcome = Run({"--tape", (directory / "absent.tape").string(), "MAIN"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
}

TEST_F(CommandLineTest, ShotsThatAreNoDirectoryEndWithTwo) {
  const std::string tape = directory.Write("good.tape", "key Enter\n");
  const std::string file = directory.Write("plain-file", "not a directory");
  // A missing path and an existing plain file are refused alike. The tape is valid, so the error
  // can only concern the shots.
  for (const std::string& shots : {(directory / "absent").string(), file}) {
    SCOPED_TRACE(shots);
    const Outcome outcome = Run({"--tape", tape, "--shots", shots, "MAIN"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
    EXPECT_NE(outcome.errors.find("--shots"), std::string::npos) << outcome.errors;
  }
}

}  // namespace
}  // namespace kestran::testing
