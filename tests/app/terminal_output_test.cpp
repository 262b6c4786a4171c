// What the shell prints reaches the user's terminal as text, never as
// controls: a menu name or a sub-menu target holding ESC[2J (clear the
// screen) or ESC]2;...BEL (retitle the window) is shown as the console
// font's pictures, as the text screen itself shows it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/menu_files.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

// The bytes below 32 other than the line feed.
std::string Controls(const std::string& text) {
  std::string found;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') found.push_back(c);
  }
  return found;
}

TEST(TerminalOutput, ControlsInAMenuNameOrASubMenuTargetArePrintedAsPictures) {
  TemporaryDirectory directory;
  WriteMenuFile(directory.File("MAIN.MNU"),
                std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Clear", "\x1b[2J.MNU", ""}),
                                        MakeRecord(NumberedImage(2), {"Title", "\x1b]2;PWN\x07.MNU", ""})});
  struct Case {
    std::string name;
    std::string menu;
    std::string tape;
    std::string shown;  // ← is ESC's picture
  };
  for (const Case& run : std::vector<Case>{
           {"a menu name, in text mode", "\x1b[2J", "", "ERROR! Invalid filename or disk full, \u2190[2J.MNU\n"},
           {"a sub-menu, over the desktop", "MAIN", "key Enter\nkey Enter\n", "\u2190[2J.MNU\n"},
           {"a title sequence, over the desktop", "MAIN", "key Enter\nkey Right\nkey Enter\n", "\u2190]2;PWN"}}) {
    SCOPED_TRACE(run.name);
    std::ofstream(directory.File("steps.tape")) << run.tape;
    const ProgramOutcome outcome = RunProgram(
        directory.Path(), {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00", run.menu});
    EXPECT_EQ(outcome.exitCode, 6) << outcome.errors;  // the shell's fatal file error
    // Standard output is no terminal here: the message is on standard error too.
    for (const std::string* text : {&outcome.output, &outcome.errors}) {
      EXPECT_EQ(Controls(*text), "") << *text;
      EXPECT_NE(text->find(run.shown), std::string::npos) << *text;
    }
  }
}

}  // namespace
}  // namespace kestran::testing
