// The hand-off of a launched command to the host, for real: an interactive
// bash in tmux starts kestran headless, whose tape launches an icon; and
// --loop, which runs the command and starts the shell again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/usage.h"
#include "support/menu_files.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

// MAIN.MNU: slot 4 hands over `echo HANDOFF-OK` (15 characters, one more
// than the keyboard ring holds with its carriage return), slot 5 a command
// that fails, slot 6 a bad sub-menu.
void WriteLaunchMenu(const TemporaryDirectory& directory) {
  WriteMenuFile(directory.File("MAIN.MNU"),
                std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Hand off", "echo HANDOFF-OK", ""}),
                                        MakeRecord(NumberedImage(2), {"Fail", "exit 7", ""}),
                                        MakeRecord(NumberedImage(3), {"Gone", "GONE.MNU", ""})});
}

std::string Run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

// A tmux server of its own, with an interactive bash in a pane.
class Tmux {
 public:
  explicit Tmux(const std::string& directory) : socket_("kestran-test-" + std::to_string(getpid())) {
    Run(Tmux::Command("new-session -d -s handoff -x 160 -y 40 " +
                      ShellQuoted("cd " + ShellQuoted(directory) + " && env -i PATH=/usr/bin:/bin HOME=" +
                                  ShellQuoted(directory) + " TERM=xterm PS1='prompt$ ' bash --norc --noprofile -i")));
  }
  ~Tmux() { Run(Command("kill-server") + " 2>/dev/null"); }

  void Type(const std::string& line) { Run(Command("send-keys -t handoff " + ShellQuoted(line) + " Enter")); }
  // Keys by tmux's names: C-c, C-z.
  void Press(const std::string& keys) { Run(Command("send-keys -t handoff " + keys)); }
  std::string Pane() { return Run(Command("capture-pane -p -t handoff")); }

  // Waits up to five seconds for the pane to show `part` anywhere.
  bool WaitForText(const std::string& part) {
    for (int i = 0; i < 100; ++i) {
      if (Pane().find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Waits up to five seconds for a line of the pane that is exactly `line`.
  bool WaitForLine(const std::string& line) {
    for (int i = 0; i < 100; ++i) {
      std::istringstream pane(Pane());
      for (std::string got; std::getline(pane, got);) {
        while (!got.empty() && got.back() == ' ') got.pop_back();
        if (got == line) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string Command(const std::string& rest) const { return "tmux -L " + socket_ + " " + rest; }
  std::string socket_;
};

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string KestranLine(const TemporaryDirectory& directory, const std::string& handoff) {
  std::ofstream(directory.File("launch.tape")) << "key Enter\nkey Enter\n";
  return ShellQuoted(KESTRAN_BINARY) + " --headless --tape launch.tape --clock '2026-12-21 10:00:00' --handoff " +
         handoff + " --drive C=" + ShellQuoted(directory.Path().string()) + " 'C:\\MAIN' 2>errors.txt";
}

TEST(HandOffInTmux, ExecRunsTheCommandInPlaceOfKestranInTheSameTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TemporaryDirectory directory;
  WriteLaunchMenu(directory);
  Tmux tmux(directory.Path().string());
  tmux.Type(KestranLine(directory, "exec") + "; echo EXIT-$?");
  EXPECT_TRUE(tmux.WaitForLine("HANDOFF-OK")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitForLine("EXIT-0")) << tmux.Pane();
}

TEST(HandOffInTmux, TtyPutsTheCommandIntoTheTerminalForTheShellThatStartedKestran) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TemporaryDirectory directory;
  WriteLaunchMenu(directory);
  Tmux tmux(directory.Path().string());
  // Quoted apart, so that the typed line does not show what it prints.
  tmux.Type(KestranLine(directory, "tty") + "; echo EXIT\"-$?\"");
  ASSERT_TRUE(tmux.WaitForText("EXIT-")) << tmux.Pane();
  std::ifstream errors(directory.File("errors.txt"));
  const std::string told((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  if (told.find("TIOCSTI") != std::string::npos) {
    // Asked for by name, tty does not fall back to another mode.
    EXPECT_TRUE(tmux.WaitForLine("EXIT-7")) << tmux.Pane();
    GTEST_SKIP() << "the kernel refuses terminal injection: " << told;
  }
  ASSERT_TRUE(tmux.WaitForLine("EXIT-0")) << tmux.Pane();
  // bash read the command as typed at its prompt, and ran it.
  EXPECT_TRUE(tmux.WaitForLine("prompt$ echo HANDOFF-OK")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitForLine("HANDOFF-OK")) << tmux.Pane();
}

// A command of the menu's command file: typed into bash whole (in a subshell
// for its directory, so that bash stays where it is), or run in place of
// kestran in this terminal, which it needs (no terminal window is opened).
TEST(HandOffInTmux, ACommandFileEntryIsHandedOverWholeInTheTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TemporaryDirectory directory;
  std::filesystem::create_directory(directory.File("films dir"));
  WriteMenuFile(directory.File("MAIN.MNU"), std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Long", ": K1", ""})});
  std::ofstream(directory.File("MAIN.CMD"))
      << "kestran-commands 1\nK1\tcommand\tprintf '%s\\n' \"LONG $((6*7))\" film.mkv; pwd\nK1\tdirectory\t"
      << directory.File("films dir").string() << "\nK1\tterminal\ttrue\n";
  Tmux tmux(directory.Path().string());
  tmux.Type(KestranLine(directory, "exec") + "; echo EXIT\"-$?\"");
  EXPECT_TRUE(tmux.WaitForLine("LONG 42")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitForLine("film.mkv")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitForLine(directory.File("films dir").string())) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitForLine("EXIT-0")) << tmux.Pane();

  tmux.Type("clear; " + KestranLine(directory, "tty") + "; echo TTY\"-$?\"");
  ASSERT_TRUE(tmux.WaitForText("TTY-")) << tmux.Pane();
  if (ReadWholeFile(directory.File("errors.txt")).find("TIOCSTI") != std::string::npos) {
    GTEST_SKIP() << "the kernel refuses terminal injection";
  }
  EXPECT_TRUE(tmux.WaitForText("prompt$ (cd -- '" + directory.File("films dir").string() + "' && printf")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitForLine("LONG 42")) << tmux.Pane();
  tmux.Type("pwd");
  EXPECT_TRUE(tmux.WaitForLine(directory.Path().string())) << tmux.Pane();
}

// The long commands typed into bash by tty, each whole: quotes, dots, $, ;,
// UTF-8 and a thousand characters.
TEST(HandOffInTmux, TtyTypesLongCommandsWhole) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TemporaryDirectory directory;
  WriteMenuFile(directory.File("MAIN.MNU"), std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Long", ": K1", ""})});
  Tmux tmux(directory.Path().string());
  struct Case {
    std::string command;
    std::string shown;  // a line of its output
  };
  const std::vector<Case> cases = {
      {"printf '%s\\n' \"QUOTES Hello world\" 'it'\\''s'", "QUOTES Hello world"},
      {"printf '%s\\n' DOTS-film.mkv", "DOTS-film.mkv"},
      {"x=DOLLAR; printf '%s\\n' \"$x-$((6*7))\"", "DOLLAR-42"},
      {"printf SEMI; printf 'COLONS\\n'", "SEMICOLONS"},
      {"printf '%s\\n' 'UTF8 Grüße 日本'", "UTF8 Grüße 日本"},
      {"printf '%s\\n' THOUSAND-OK; : " + std::string(970, 'x'), "THOUSAND-OK"}};
  for (const Case& long_command : cases) {
    SCOPED_TRACE(long_command.shown);
    std::ofstream(directory.File("MAIN.CMD")) << "kestran-commands 1\nK1\tcommand\t" << long_command.command << "\n";
    tmux.Type("clear; " + KestranLine(directory, "tty") + "; echo TTY\"-$?\"");
    ASSERT_TRUE(tmux.WaitForText("TTY-")) << tmux.Pane();
    if (ReadWholeFile(directory.File("errors.txt")).find("TIOCSTI") != std::string::npos) {
      GTEST_SKIP() << "the kernel refuses terminal injection";
    }
    EXPECT_TRUE(tmux.WaitForLine(long_command.shown)) << tmux.Pane();
  }
}

// --- --loop in a terminal ------------------------------------------------------
// The launched command is the terminal's foreground job of its own: it reads
// the terminal, Ctrl+C reaches it and not the loop, and Ctrl+Z stops the
// whole loop for the shell that started it, which fg continues.

class LoopInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    WriteMenuFile(directory.File("MAIN.MNU"),
                  std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Read", "sh reads", ""}),
                                          MakeRecord(NumberedImage(2), {"Sleep", "sh sleeps", ""})});
    std::ofstream(directory.File("reads")) << "echo JOB-STARTED\nread line\necho \"JOB-READ $line\"\n";
    std::ofstream(directory.File("sleeps")) << "echo JOB-STARTED\nsleep 30\n";
    tmux.emplace(directory.Path().string());
  }

  // Start 1 launches the slot's command, start 2 picks EXIT.
  std::string LoopLine(const std::string& slotKeys) {
    std::ofstream(directory.File("start1.tape")) << "key Enter\n" << slotKeys << "key Enter\n";
    std::ofstream(directory.File("start2.tape")) << "key Esc\n";
    return ShellQuoted(KESTRAN_BINARY) + " --loop --tape start1.tape --tape start2.tape --clock '2026-12-21 10:00:00'" +
           " --drive C=" + ShellQuoted(directory.Path().string()) + " 'C:\\MAIN' 2>errors.txt";
  }

  TemporaryDirectory directory;
  std::optional<Tmux> tmux;
};

TEST_F(LoopInTmux, TheCommandReadsTheTerminal) {
  tmux->Type(LoopLine("") + "; echo EXIT-$?");
  ASSERT_TRUE(tmux->WaitForLine("JOB-STARTED")) << tmux->Pane();
  tmux->Type("hello");
  EXPECT_TRUE(tmux->WaitForLine("JOB-READ hello")) << tmux->Pane();
  EXPECT_TRUE(tmux->WaitForLine("EXIT-0")) << tmux->Pane();
}

TEST_F(LoopInTmux, CtrlCEndsTheCommandAndTheMenuComesBack) {
  tmux->Type(LoopLine("key Right\n") + "; echo EXIT-$?");
  ASSERT_TRUE(tmux->WaitForLine("JOB-STARTED")) << tmux->Pane();
  tmux->Press("C-c");
  EXPECT_TRUE(tmux->WaitForText("EXIT-0")) << tmux->Pane();  // after the terminal's ^C
  EXPECT_NE(ReadWholeFile(directory.File("errors.txt")).find("sh sleeps: exit status 130"), std::string::npos)
      << ReadWholeFile(directory.File("errors.txt"));
}

TEST_F(LoopInTmux, CtrlZStopsTheLoopAndFgGoesOn) {
  tmux->Type(LoopLine(""));
  ASSERT_TRUE(tmux->WaitForLine("JOB-STARTED")) << tmux->Pane();
  tmux->Press("C-z");
  ASSERT_TRUE(tmux->WaitForText("Stopped")) << tmux->Pane();
  tmux->Type("fg");
  tmux->Type("hello");
  EXPECT_TRUE(tmux->WaitForLine("JOB-READ hello")) << tmux->Pane();
  tmux->Type("echo EXIT-$?");
  EXPECT_TRUE(tmux->WaitForLine("EXIT-0")) << tmux->Pane();
}

// --- --loop ------------------------------------------------------------------

class Loop : public ::testing::Test {
 protected:
  void SetUp() override { WriteLaunchMenu(directory); }
  // One tape per start.
  ProgramOutcome RunLoop(const std::vector<std::string>& tapes) {
    std::vector<std::string> words = {"--loop", "--clock", "2026-12-21 10:00:00"};
    for (std::size_t i = 0; i < tapes.size(); ++i) {
      const std::string name = "start" + std::to_string(i + 1) + ".tape";
      std::ofstream(directory.File(name)) << tapes[i];
      words.insert(words.end(), {"--tape", name});
    }
    words.insert(words.end(), {"--drive", "C=" + directory.Path().string(), "C:\\MAIN"});
    return RunProgram(directory.Path(), words);
  }
  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
  TemporaryDirectory directory;
};

TEST_F(Loop, TheCommandRunsAndTheShellStartsAgainWithoutTheNotice) {
  // Start 1: past the notice, launch slot 4. Start 2 (no notice): launch the
  // failing command. Start 3: EXIT.
  const ProgramOutcome outcome = RunLoop({"key Enter\nkey Enter\n", "key Right\nkey Enter\n", "key Esc\n"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_EQ(Count(outcome.output, "HANDOFF-OK"), 1) << outcome.output;
  EXPECT_EQ(Count(outcome.output, "Type any key to continue"), 1) << outcome.output;
  EXPECT_NE(outcome.errors.find("exit 7: exit status 7"), std::string::npos) << outcome.errors;
  EXPECT_EQ(Count(outcome.errors, "exit status"), 1) << "a command that ends with 0 is not told about";
}

TEST_F(Loop, ATapeThatRunsOutEndsIt) {
  const ProgramOutcome outcome = RunLoop({"key Enter\nkey Enter\n", "key Down\n"});
  EXPECT_EQ(outcome.exitCode, 3) << outcome.errors;
  EXPECT_NE(outcome.errors.find("tape ran out"), std::string::npos);
}

// The bad sub-menu's message stays until a key; then the menu it was chosen
// from comes back with its icon highlighted (Left from slot 6 is slot 5's
// failing command), and the loop goes on to EXIT.
TEST_F(Loop, ABrokenSubMenuShowsItsMessageAndTheMenuItCameFromComesBack) {
  const ProgramOutcome outcome =
      RunLoop({"key Enter\nkey Right\nkey Right\nkey Enter\nkey Space\n", "key Left\nkey Enter\n", "key Esc\n"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_NE(outcome.output.find("ERROR! Invalid filename or disk full, C:\\GONE.MNU"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("Press a key to go back."), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.errors.find("exit 7: exit status 7"), std::string::npos) << outcome.errors;
  EXPECT_EQ(Count(outcome.output, "HANDOFF-OK"), 0);
}

// After a command, the next start is on the sub-menu's second page with the
// launched icon highlighted: Enter launches it again.
TEST_F(Loop, TheWayBackIsTheSubMenusPageAndIcon) {
  WriteMenuFile(directory.File("MAIN.MNU"), std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Sub", "SUB.MNU", ""})});
  WriteNumberedMenu(directory.File("SUB.MNU"), 60);
  const ProgramOutcome outcome =
      RunLoop({"key Enter\nkey Enter\nkey PgDn\nkey Right\nkey Enter\n", "key Enter\n", "key Esc\n"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_EQ(Count(outcome.errors, "RUN58: exit status 127"), 2) << outcome.errors;
}

// Without --loop a bad sub-menu ends the run as it always has, at once.
TEST_F(Loop, WithoutLoopABrokenSubMenuEndsTheRun) {
  std::ofstream(directory.File("once.tape")) << "key Enter\nkey Right\nkey Right\nkey Enter\n";
  const ProgramOutcome outcome = RunProgram(
      directory.Path(), {"--clock", "2026-12-21 10:00:00", "--tape", "once.tape", "--drive",
                         "C=" + directory.Path().string(), "C:\\MAIN"});
  EXPECT_EQ(outcome.exitCode, kFatalExitCode);
  EXPECT_NE(outcome.output.find("ERROR! Invalid filename or disk full, C:\\GONE.MNU"), std::string::npos);
  EXPECT_EQ(outcome.output.find("Press a key"), std::string::npos) << outcome.output;
}

TEST_F(Loop, MoreThanOneTapeWithoutLoopIsRefused) {
  std::ofstream(directory.File("a.tape")) << "key Enter\n";
  const ProgramOutcome outcome = RunProgram(directory.Path(), {"--tape", "a.tape", "--tape", "a.tape", "C:\\MAIN"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.errors.find("once for each start with --loop"), std::string::npos) << outcome.errors;
}

}  // namespace
}  // namespace kestran::testing
