// Every refusal of the front end names what it refused and why, in one
// line: "kestran: WHAT: REASON".
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/menu_files.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

// Runs the program once per case in one shared directory; the cases differ only in their extra
// words and their tape, so each refusal has a single cause.
TEST(HostMessages, ARefusalSaysWhatAndWhy) {
  TemporaryDirectory directory;
  WriteNumberedMenu(directory.File("MAIN.MNU"), 3);
  // Exists but is no directory, so "not a directory" is told apart from the missing path's "No
  // such file or directory".
  std::ofstream(directory.File("a-file")) << "not a directory\n";
  struct Case {
    std::vector<std::string> words;
    std::string tape;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--shots", "no-such-directory"}, "key Esc\n",
       "kestran: --shots no-such-directory: No such file or directory (see kestran --help)\n"},
      {{"--shots", "a-file"}, "key Esc\n", "kestran: --shots a-file: not a directory (see kestran --help)\n"},
      {{"--drive", "M=no-such-directory"}, "key Esc\n",
       "kestran: --drive M=no-such-directory: No such file or directory\n"},
      {{"--drive", "M=a-file"}, "key Esc\n", "kestran: --drive M=a-file: not a directory\n"},
      {{"--password-file", "no-such-file"}, "key Esc\n",
       "kestran: the password file no-such-file: No such file or directory\n"},
      {{}, "kye Esc\n", "kestran: tape steps.tape: line 1: "},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.message);
    // The temporary stream closes at the end of this statement, so the tape is on disk before the
    // program starts.
    std::ofstream(directory.File("steps.tape")) << refused.tape;
    std::vector<std::string> words = {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00"};
    words.insert(words.end(), refused.words.begin(), refused.words.end());
    words.push_back("MAIN");
    const ProgramOutcome outcome = RunProgram(directory.Path(), words);
    EXPECT_EQ(outcome.exitCode, 2);
    // rfind from position 0 can match only at the start.
    EXPECT_EQ(outcome.errors.rfind(refused.message, 0), 0u) << outcome.errors;
    // With empty errors both sides are npos and this passes; the prefix check above catches that
    // case.
    EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << outcome.errors;
  }
}

}  // namespace
}  // namespace kestran::testing
