// Commands from a menu's command file (MAIN.CMD beside MAIN.MNU, the
// record's target a key): handed over whole in every mode, run in their
// directory and, where they need a terminal and kestran has none, in a
// terminal window; a missing or unsound file names itself and runs nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/menu_commands.h"
#include "fixtures/menu_files.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

// A shell line run in `directory`, its output and errors collected.
ProgramOutcome RunProgramLine(const std::filesystem::path& directory, const std::string& line) {
  const std::string command = "cd " + ShellQuoted(directory.string()) + " && " + line +
                              " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  ProgramOutcome outcome;
  if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.output = ReadWholeFile(directory / "stdout.txt");
  outcome.errors = ReadWholeFile(directory / "stderr.txt");
  return outcome;
}

const std::string kThousand = "printf '%s\\n' " + std::string(986, 'x');

struct LongCommand {
  const char* name;
  std::string command;
  std::string printed;  // what running it writes
};

const std::vector<LongCommand> kCommands = {
    {"Quotes", "printf '%s\\n' \"Hello world\" 'it'\\''s'", "Hello world\nit's\n"},
    {"Dots", "printf '%s\\n' film.mkv ../x.y", "film.mkv\n../x.y\n"},
    {"Dollar", "x=dollar; printf '%s\\n' \"$x\" '$HOME'", "dollar\n$HOME\n"},
    {"Semicolons", "printf a; printf 'b;\\n'", "ab;\n"},
    {"Utf8", "printf '%s\\n' 'Grüße 日本'", "Grüße 日本\n"},
    {"AThousandCharacters", kThousand, std::string(986, 'x') + "\n"},
};

class MenuCommands : public ::testing::Test {
 protected:
  // Slot 4 holds the key of record 1; the entry is written as given.
  void WriteMenu(const std::string& commandFile) {
    WriteMenuFile(directory.File("MAIN.MNU"),
                  std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Long", ": K1", ""}),
                                          MakeRecord(NumberedImage(2), {"Short", "echo SHORT-OK", ""})});
    std::ofstream(directory.File("MAIN.CMD"), std::ios::binary) << commandFile;
  }
  void WriteCommand(const MenuCommand& entry) { WriteMenu(WriteCommandFile({{1, entry}})); }

  // MAIN from the working directory (on drive C, the host's root), or with
  // `drive` C:\MAIN on the test's directory as drive C.
  ProgramOutcome Run(const std::vector<std::string>& options, const std::string& tape,
                     const std::string& environment = "", bool drive = false) {
    std::ofstream(directory.File("steps.tape")) << tape;
    std::vector<std::string> words = {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00"};
    words.insert(words.end(), options.begin(), options.end());
    if (drive) words.insert(words.end(), {"--drive", "C=" + directory.Path().string()});
    words.push_back(drive ? "C:\\MAIN" : "MAIN");
    return RunProgram(directory.Path(), words, environment);
  }

  static constexpr const char* kLaunch = "key Enter\nkey Enter\n";
  TemporaryDirectory directory;
};

TEST_F(MenuCommands, LongCommandsAreHandedOverWholeInEveryMode) {
  for (const LongCommand& long_command : kCommands) {
    SCOPED_TRACE(long_command.name);
    WriteCommand({long_command.command, "", false});
    ProgramOutcome outcome = Run({"--handoff", "print"}, kLaunch);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.output, long_command.command + "\n");  // the command alone

    outcome = Run({"--handoff", "file:command.txt"}, kLaunch);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(ReadWholeFile(directory.File("command.txt")), long_command.command + "\n");

    outcome = Run({"--handoff", "exec"}, kLaunch);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_TRUE(outcome.output.ends_with(long_command.printed)) << outcome.output;

    std::ofstream(directory.File("second.tape")) << "key Esc\n";
    outcome = Run({"--loop", "--tape", "second.tape"}, kLaunch);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.output.find(long_command.printed), std::string::npos) << outcome.output;
  }
}

TEST_F(MenuCommands, TheDirectoryIsTheCommandsOwnInEveryModeAndKestransOtherwise) {
  std::filesystem::create_directory(directory.File("films dir"));
  WriteCommand({"pwd", (directory.Path() / "films dir").string(), false});
  ProgramOutcome outcome = Run({"--handoff", "exec"}, kLaunch);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_TRUE(outcome.output.ends_with("/films dir\n")) << outcome.output;
  // Printed for a shell to run: a subshell, so the shell stays where it is.
  outcome = Run({"--handoff", "print"}, kLaunch);
  EXPECT_TRUE(outcome.output.ends_with("(cd -- '" + (directory.Path() / "films dir").string() + "' && pwd)\n"))
      << outcome.output;
  // ~ is the home directory.
  WriteCommand({"pwd", "~/films dir", false});
  outcome = Run({"--handoff", "exec"}, kLaunch, "HOME=" + ShellQuoted(directory.Path().string()));
  EXPECT_TRUE(outcome.output.ends_with("/films dir\n")) << outcome.output;
  // Without a directory: where kestran was started, as a short command.
  WriteCommand({"pwd; printf '%s\\n' long.command", "", false});
  outcome = Run({"--handoff", "exec"}, kLaunch);
  EXPECT_TRUE(outcome.output.ends_with(directory.Path().string() + "\nlong.command\n")) << outcome.output;
}

TEST_F(MenuCommands, AMissingDirectoryIsToldAndNothingRuns) {
  WriteCommand({"touch ran", "/nowhere/at all", false});
  for (const char* mode : {"exec", "print"}) {
    SCOPED_TRACE(mode);
    const ProgramOutcome outcome = Run({"--handoff", mode}, kLaunch);
    EXPECT_EQ(outcome.exitCode, 8);
    EXPECT_NE(outcome.errors.find("the directory /nowhere/at all: No such file or directory; nothing was run"),
              std::string::npos)
        << outcome.errors;
    EXPECT_FALSE(std::filesystem::exists(directory.File("ran")));
  }
}

// Standard input is no terminal here, as from the desktop's menu. PATH holds
// the fake terminals alone (the host's own are not looked at); each notes
// how it was started and runs what follows its -e.
TEST_F(MenuCommands, ACommandThatNeedsATerminalRunsInATerminalWindow) {
  std::filesystem::create_directory(directory.File("bin"));
  const auto fake = [&](const std::string& name) {
    std::ofstream(directory.File("bin/" + name)) << "#!/bin/sh\necho \"" << name << " $*\" > "
                                                  << ShellQuoted(directory.File("opened").string())
                                                  << "\nshift\nexec \"$@\"\n";
    std::filesystem::permissions(directory.File("bin/" + name), std::filesystem::perms::owner_all);
  };
  WriteCommand({"echo IN-THE-WINDOW", "", true});
  const std::string path = "PATH=" + ShellQuoted(directory.File("bin").string()) + " TERMINAL=";
  struct Case {
    const char* fake;         // added to bin/
    std::string environment;  // in front of the PATH
    const char* opened;       // the terminal that must run it
  };
  std::ofstream(directory.File("second.tape")) << "key Esc\n";
  for (const Case& terminal : std::vector<Case>{{"xterm", "", "xterm -e /bin/sh -c "},
                                                {"x-terminal-emulator", "", "x-terminal-emulator -e /bin/sh -c "},
                                                {"my-term", " TERMINAL=my-term", "my-term -e /bin/sh -c "}}) {
    SCOPED_TRACE(terminal.fake);
    fake(terminal.fake);
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--handoff", "exec"}, std::vector<std::string>{"--loop", "--tape", "second.tape"}}) {
      std::filesystem::remove(directory.File("opened"));
      const ProgramOutcome outcome = Run(mode, kLaunch, path + terminal.environment);
      EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
      EXPECT_NE(outcome.output.find("IN-THE-WINDOW\n"), std::string::npos) << outcome.output;
      EXPECT_NE(outcome.output.find("Press Enter to close this window."), std::string::npos) << outcome.output;
      EXPECT_TRUE(ReadWholeFile(directory.File("opened")).starts_with(terminal.opened))
          << ReadWholeFile(directory.File("opened"));
    }
  }
}

// Where kestran has a terminal, the command runs in it, as any other.
TEST_F(MenuCommands, InATerminalTheCommandRunsThere) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) is not installed";
  WriteCommand({"echo IN-THIS-TERMINAL", "", true});
  std::ofstream(directory.File("steps.tape")) << kLaunch;
  const std::string line = "PATH=/nowhere TERMINAL= " + ShellQuoted(KESTRAN_BINARY) +
                           " --headless --tape steps.tape --clock '2024-12-20 10:00:00' --handoff exec MAIN";
  const ProgramOutcome outcome =
      RunProgramLine(directory.Path(), "/usr/bin/script -qec " + ShellQuoted(line) + " /dev/null");
  EXPECT_NE(outcome.output.find("IN-THIS-TERMINAL"), std::string::npos) << outcome.output << outcome.errors;
  EXPECT_EQ(outcome.output.find("Press Enter"), std::string::npos) << outcome.output;
}

TEST_F(MenuCommands, WithNoTerminalToBeFoundNothingRuns) {
  std::filesystem::create_directory(directory.File("empty"));
  WriteCommand({"touch ran", "", true});
  // sh itself is named by its path: PATH holds no terminal.
  const std::string path = "PATH=" + ShellQuoted(directory.File("empty").string()) + " TERMINAL=";
  ProgramOutcome outcome = Run({"--handoff", "exec"}, kLaunch, path);
  EXPECT_EQ(outcome.exitCode, 8);
  EXPECT_NE(outcome.errors.find("no terminal window found ($TERMINAL, x-terminal-emulator, xterm) for \"touch ran\""), std::string::npos) << outcome.errors;
  // Printed for another program to run, it needs no terminal here.
  outcome = Run({"--handoff", "auto"}, kLaunch, path);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_TRUE(outcome.output.ends_with("\ntouch ran\n")) << outcome.output;
  std::ofstream(directory.File("second.tape")) << "key Esc\n";
  outcome = Run({"--loop", "--tape", "second.tape"}, kLaunch, path);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;  // the loop goes on to EXIT
  EXPECT_NE(outcome.errors.find("no terminal window found ($TERMINAL, x-terminal-emulator, xterm) for \"touch ran\""), std::string::npos) << outcome.errors;
  EXPECT_FALSE(std::filesystem::exists(directory.File("ran")));
}

// The shell reads the file at the launch; what is wrong with it goes on the
// status bar (and standard error), nothing is handed over, and the desktop
// stays: the next key picks the short command beside it.
struct BadFile {
  const char* name;
  std::string contents;
  std::string told;
};

TEST_F(MenuCommands, AMissingOrUnsoundFileIsNamedAndNothingRuns) {
  const std::string good = WriteCommandFile({{1, {"echo LONG.OK", "", false}}});
  const std::vector<BadFile> cases = {
      {"Missing", "", "MAIN.CMD: not found"},
      {"NotACommandFile", "[[icon]]\n", "line 1: not a command file"},
      {"CutShort", good.substr(0, good.size() - 1), "line 2: the file ends inside the line"},
      {"NoCommandForTheKey", WriteCommandFile({{2, {"echo TWO", "", false}}}), "no command for K1"},
      {"UnknownField", "kestran-commands 1\nK1\tcommand\tls\nK1\tcolour\tred\n", "line 3: unknown field"},
      {"AControlCharacter", "kestran-commands 1\nK1\tcommand\tls\r\n", "line 2: command holds a control character"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    WriteMenu(bad.contents);
    if (std::string(bad.name) == "Missing") std::filesystem::remove(directory.File("MAIN.CMD"));
    const ProgramOutcome outcome = Run({"--handoff", "print"}, "key Enter\nkey Enter\nwait 4s\nkey Right\nkey Enter\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("ERROR! "), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find(bad.told), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("; nothing was run"), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.output, "echo SHORT-OK\n");
  }
}

TEST_F(MenuCommands, AnOversizedFileIsRefusedUnread) {
  WriteMenu("");
  std::filesystem::resize_file(directory.File("MAIN.CMD"), kLargestCommandFile + 1);
  const ProgramOutcome outcome = Run({"--handoff", "print"}, "key Enter\nkey Enter\nwait 4s\nkey Right\nkey Enter\n");
  EXPECT_NE(outcome.errors.find("MAIN.CMD: larger than any command file"), std::string::npos) << outcome.errors;
  EXPECT_EQ(outcome.output, "echo SHORT-OK\n");
}

// As the menu, the file is read beneath the drive: a link inside it is
// followed, one that leads out of it is refused.
TEST_F(MenuCommands, ALinkIsFollowedOnlyInsideTheDrive) {
  TemporaryDirectory outside;
  const std::string file = WriteCommandFile({{1, {"echo FROM.THE.LINK", "", false}}});
  std::ofstream(outside.File("commands"), std::ios::binary) << file;
  WriteMenu("");
  std::filesystem::remove(directory.File("MAIN.CMD"));
  std::filesystem::create_symlink(outside.File("commands"), directory.File("MAIN.CMD"));
  ProgramOutcome outcome =
      Run({"--handoff", "print"}, "key Enter\nkey Enter\nwait 4s\nkey Right\nkey Enter\n", "", true);
  EXPECT_NE(outcome.errors.find("ERROR! C:\\MAIN.CMD: not found"), std::string::npos) << outcome.errors;
  EXPECT_EQ(outcome.output, "echo SHORT-OK\n");

  std::ofstream(directory.File("real.cmd"), std::ios::binary) << file;
  std::filesystem::remove(directory.File("MAIN.CMD"));
  std::filesystem::create_symlink("real.cmd", directory.File("MAIN.CMD"));
  outcome = Run({"--handoff", "print"}, kLaunch, "", true);
  EXPECT_EQ(outcome.output, "echo FROM.THE.LINK\n") << outcome.errors;
}

}  // namespace
}  // namespace kestran::testing

namespace kestran::testing {
namespace {

TEST(MenuDescriptionGiven, KestranSaysSoAndHowToBuildTheMenu) {
  TemporaryDirectory directory;
  std::ofstream(directory.File("menu.toml")) << "# my menu\n[[icon]]\nicon = \"a.png\"\ncommand = \"ls\"\n";
  std::ofstream(directory.File("steps.tape")) << "key Enter\n";
  const ProgramOutcome outcome = RunProgram(directory.Path(), {"--headless", "--tape", "steps.tape", "menu.toml"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.errors.find("menu.toml is a menu's description, not a menu file; build the menu from it first: "
                                "kestran-menu build menu.toml -o menu.MNU, then run kestran menu.MNU"),
            std::string::npos)
      << outcome.errors;
}

}  // namespace
}  // namespace kestran::testing
