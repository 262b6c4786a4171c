// The --help text at the reader's width: no line runs over it (but a single
// word longer than the width), every word is kept in its order, and an
// option's description stays in its column.
#include "app/help_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/temporary_directory.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(WrapHelp, FlowsProseAndOptionsAtTheWidthAndKeepsEveryWord) {
  const std::string text =
      "Kestran: a graphical menu shell. Opens the icon menu file MENU on a 640x480 16-colour desktop and\n"
      "shows it.\n"
      "Usage: kestran [OPTIONS]\n"
      "\n"
      "Options:\n"
      "  --drive L=DIR ...     DOS drive L: is host directory DIR (default C=/; the current drive is C:\n"
      "                        and its current directory the host's)\n"
      "  --handoff auto|tty|exec|print|file:PATH\n"
      "                        how a launched command reaches the host\n"
      "  --fast                draw at full speed\n";
  for (std::size_t width : {48u, 60u, 80u, 200u}) {
    const std::string wrapped = app::WrapHelp(text, width, 24);
    EXPECT_EQ(Words(wrapped), Words(text)) << width;
    for (const std::string& line : Lines(wrapped)) {
      if (Words(line).size() > 1) {
        EXPECT_LE(line.size(), width) << width << ": " << line;
      }
    }
    // The descriptions start in the option column, the names in theirs.
    for (const std::string& line : Lines(wrapped)) {
      if (line.rfind("  --fast", 0) == 0) {
        EXPECT_EQ(line.find("draw"), 24u) << line;
      }
      if (line.find("how a launched") != std::string::npos) {
        EXPECT_EQ(line.find("how"), 24u) << line;
      }
    }
  }
  // A paragraph's lines are joined where it fits: at 200 the prose is one line.
  EXPECT_EQ(Lines(app::WrapHelp(text, 200, 24))[0],
            "Kestran: a graphical menu shell. Opens the icon menu file MENU on a 640x480 16-colour desktop and "
            "shows it.");
}

// The program itself: at 80 columns where standard output is not a
// terminal, at COLUMNS where that is set.
TEST(WrapHelp, TheProgramsHelpFitsEightyColumnsOrColumns) {
  struct Case {
    const char* environment;
    std::size_t width;
  };
  for (const Case& c : {Case{"COLUMNS=", 80}, Case{"COLUMNS=wide", 80}, Case{"COLUMNS=64", 64}, Case{"COLUMNS=132", 132}}) {
    TemporaryDirectory directory;
    const ProgramOutcome outcome = RunProgram(directory.Path(), {"--help"}, c.environment);
    EXPECT_EQ(outcome.exitCode, 0) << c.environment;
    EXPECT_NE(outcome.output.find("--password-file"), std::string::npos) << c.environment;
    std::size_t longest = 0;
    for (const std::string& line : Lines(outcome.output)) {
      if (Words(line).size() > 1) longest = std::max(longest, line.size());
    }
    EXPECT_LE(longest, c.width) << c.environment;
    EXPECT_GT(longest, c.width - 12) << c.environment << ": the text is not laid out at the width";
  }
}

}  // namespace
}  // namespace kestran::testing
