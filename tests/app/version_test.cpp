// One version everywhere: both programs' --version say project(VERSION), as
// the manual pages and the package do (they are made from it), and the
// start-up notice names the release series it belongs to (MAJOR.MINOR).
#include <gtest/gtest.h>

#include <string>

#include "core/startup.h"
#include "fixtures/temporary_directory.h"
#include "support/run_program.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

TEST(Version, BothProgramsSayTheProjectsVersion) {
  TemporaryDirectory directory;
  const ProgramOutcome shell = RunProgram(directory.Path(), {"--version"});
  EXPECT_EQ(shell.exitCode, 0);
  EXPECT_EQ(shell.output, "kestran " KESTRAN_PROJECT_VERSION "\n");
  const ProgramOutcome tool = RunTool(directory.Path(), {"--version"});
  EXPECT_EQ(tool.exitCode, 0);
  EXPECT_EQ(tool.output, "kestran-menu " KESTRAN_PROJECT_VERSION "\n");
}

TEST(Version, TheNoticeNamesTheProjectsSeries) {
  const std::string line(kNoticeLine);
  EXPECT_EQ(line.rfind("Kestran " KESTRAN_PROJECT_SERIES " - ", 0), 0u) << line;
}

}  // namespace
}  // namespace kestran::testing
