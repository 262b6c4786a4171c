// The kestran program as a user starts it: displays, DOS-style command lines,
// host paths to menu files and the safe ways to give the DOS-access password.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixtures/menu_files.h"
#include "platform/usage.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

using Outcome = ProgramOutcome;

// gtest builds a new fixture object, and with it a new directory member, for each test. Within one
// test, repeated runs share that directory and see each other's files.
class FrontEnd : public ::testing::Test {
 protected:
  // Runs kestran headless in the temporary directory with the tape's steps.
  Outcome Run(const std::vector<std::string>& words, const std::string& tape, const std::string& environment = "") {
    // The stream is a temporary that closes at the end of this statement, so the tape is complete
    // before the program starts. Each run overwrites the previous tape.
    std::ofstream(directory.File("steps.tape")) << tape;
    // A fixed clock keeps the time of day from making two runs differ. The test's own words follow
    // these options, so a menu name can stay last.
    std::vector<std::string> all = {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00"};
    all.insert(all.end(), words.begin(), words.end());
    return RunProgram(directory.Path(), all, environment);
  }

  TemporaryDirectory directory;
};

TEST_F(FrontEnd, EveryDisplayButColourVgaIsRefused) {
  for (const std::string display : {"ega", "cga", "mda", "hercules", "mcga"}) {
    const Outcome outcome = Run({"--display", display}, "");
    EXPECT_EQ(outcome.exitCode, 1) << display;
    EXPECT_EQ(outcome.output, "Color VGA video system required.\n") << display;
  }
  // Without a menu name, vga gets past the display check and ends at the syntax text instead.
  const Outcome vga = Run({"--display", "vga"}, "");
  EXPECT_EQ(vga.exitCode, kFatalExitCode);
  // rfind with position 0 can match only at the start, so this is a "begins with" test.
  EXPECT_EQ(vga.output.rfind("Syntax  : KESTRAN iconmenu [/password]\n", 0), 0u) << vga.output;
}

TEST_F(FrontEnd, HostPathsNameTheMenuFile) {
  std::filesystem::create_directories(directory.Path() / "menus");
  WriteNumberedMenu(directory.File("menus/MAIN.MNU"), 3);
  const std::string absolute = (directory.Path() / "menus" / "MAIN").string();
  // The file on disk is MAIN.MNU, so the first name needs a match that ignores case, and the other
  // two need the extension added.
  for (const std::string& menu : std::vector<std::string>{"menus/main.mnu", "menus/MAIN", absolute}) {
    const Outcome outcome = Run({menu}, "key Enter\nkey Esc\n");
    EXPECT_EQ(outcome.exitCode, 0) << menu << "\n" << outcome.output << outcome.errors;
    EXPECT_NE(outcome.output.find("Type any key to continue ..."), std::string::npos) << menu;
  }
}

TEST_F(FrontEnd, AMissingHostPathReportsItsDosName) {
  std::filesystem::create_directories(directory.Path() / "menus");
  const Outcome outcome = Run({"menus/nope.mnu"}, "");
  EXPECT_EQ(outcome.exitCode, kFatalExitCode);
  EXPECT_EQ(outcome.output.rfind("ERROR! Invalid filename or disk full, C:\\", 0), 0u) << outcome.output;
  EXPECT_NE(outcome.output.find("\\MENUS\\NOPE.MNU\n"), std::string::npos) << outcome.output;
}

// A fatal file error is a failure a supervisor sees: one exit code for
// every kind, not 0, and its message on standard error too, as standard
// output is not a terminal here.
TEST_F(FrontEnd, EveryFatalFileErrorEndsWithOneCodeAndItsMessageOnStandardError) {
  std::ofstream(directory.File("SHORT.MNU")) << "xyz";  // no whole records
  // The broken wallpaper gets a directory of its own, away from the cases whose menu names lie
  // directly in the temporary directory.
  std::filesystem::create_directories(directory.Path() / "BAD");
  WriteNumberedMenu(directory.File("BAD/MAIN.MNU"), 3);
  std::ofstream(directory.File("BAD/PAPER.ICN")) << "xyz";
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"NOPE.MNU"}, "ERROR! Invalid filename or disk full, "},
      {{"SHORT.MNU"}, "ERROR! Invalid icon file."},
      {{"BAD/MAIN.MNU"}, "ERROR! Invalid wallpaper file."},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.words, "key Enter\n");
    EXPECT_EQ(outcome.exitCode, kFatalExitCode) << c.words[0];
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.words[0] << ": " << outcome.output;
    EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << c.words[0] << ": " << outcome.errors;
  }
}

TEST_F(FrontEnd, ADosCommandLineWithASlashIsNameAndPassword) {
  // No directory MAIN: "MAIN/secret" is the menu MAIN with a password, so Esc
  // does not simply leave.
  WriteNumberedMenu(directory.File("MAIN.MNU"), 3);
  // Esc asks for the password, but the tape has no answer left. Code 3 is how a run ends when its
  // tape runs out.
  const Outcome withPassword = Run({"MAIN/secret"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(withPassword.exitCode, 3) << withPassword.output << withPassword.errors;
  // The same menu and tape without the slash part end with 0, so the 3 above comes from the
  // password alone.
  const Outcome without = Run({"MAIN"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(without.exitCode, 0) << without.output << without.errors;
}

TEST_F(FrontEnd, PasswordFromAFileOrTheEnvironment) {
  WriteNumberedMenu(directory.File("MAIN.MNU"), 3);
  std::ofstream(directory.File("password")) << "secret\n";
  const Outcome fromFile = Run({"--password-file", "password", "MAIN"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(fromFile.exitCode, 3) << fromFile.errors;
  const Outcome fromEnvironment = Run({"MAIN"}, "key Enter\nkey Esc\n", "KESTRAN_PASSWORD=secret");
  EXPECT_EQ(fromEnvironment.exitCode, 3) << fromEnvironment.errors;
  // Ignoring the missing file would mean running without a password, and this tape would then end
  // with 0.
  const Outcome missingFile = Run({"--password-file", "nofile", "MAIN"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(missingFile.exitCode, 2);
  EXPECT_NE(missingFile.errors.find("nofile"), std::string::npos);
}

TEST_F(FrontEnd, APasswordFromAFileIsNeverShownNorWritten) {
  // Two runs whose password files differ (same length): EXIT asked, a wrong
  // answer, the saver, the right answer. Their shots, text, errors and sound
  // logs are the same, and none holds either password.
  WriteNumberedMenu(directory.File("MAIN.MNU"), 3);
  WriteMenuFile(directory.File("PAPER.ICN"), std::vector<IconRecord>{MakeRecord(NumberedImage(2), {"", "", "    "})});
  struct Written {
    Outcome outcome;
    std::vector<std::string> shots;
    std::string sounds;
  };
  std::vector<Written> runs;
  // The two words have no character in common, so a typed character that became visible would make
  // the shots differ.
  for (const std::string password : {"QZXW17", "MNBV28"}) {
    std::ofstream(directory.File("password")) << password << "\n";
    // The directory name contains the password, so output that quoted the --shots path would also
    // fail the search at the end.
    const std::filesystem::path shots = directory.File("shots-" + password);
    std::filesystem::create_directories(shots);
    std::string lower = password;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first answer drops the last character, QZXW1 for QZXW17, and is wrong. The shots "typed"
    // and "again" come before Enter, while the answer is still being entered. The last answer uses
    // the password's own case.
    const std::string tape = "key Enter\nshot desktop\nkey Esc\ntype " + password.substr(0, 5) +
                             "\nshot typed\nkey Enter\nwait 2s\nshot saver\nkey Space\ntype " + lower +
                             "\nshot again\nkey Enter\nwait 1s\nshot back\nkey Esc\ntype " + password + "\nkey Enter\n";
    Written written;
    written.outcome = Run({"--password-file", "password", "--shots", shots.string(), "--sound-log", "sounds", "MAIN"},
                          tape);
    for (const char* shot : {"desktop", "typed", "saver", "again", "back"}) {
      written.shots.push_back(ReadWholeFile(shots / (std::string(shot) + ".png")));
    }
    // Both runs use the same log name, so it must be read before the next run starts.
    written.sounds = ReadWholeFile(directory.File("sounds"));
    runs.push_back(written);
  }
  // The tape ends with the password and Enter, so 0 shows that this answer was accepted and the
  // program left normally.
  EXPECT_EQ(runs[0].outcome.exitCode, 0) << runs[0].outcome.errors;
  EXPECT_EQ(runs[1].outcome.exitCode, 0) << runs[1].outcome.errors;
  EXPECT_EQ(runs[0].outcome.output, runs[1].outcome.output);
  EXPECT_EQ(runs[0].outcome.errors, runs[1].outcome.errors);
  EXPECT_EQ(runs[0].sounds, runs[1].sounds);
  for (std::size_t i = 0; i < runs[0].shots.size(); ++i) {
    // Two empty strings are equal too, so without this check the comparison below would pass on
    // shots with no content.
    EXPECT_FALSE(runs[0].shots[i].empty()) << "shot " << i;
    EXPECT_EQ(runs[0].shots[i], runs[1].shots[i]) << "shot " << i;
  }
  // The shots are left out here because PNG data is compressed and a text search in it would prove
  // nothing. The comparison above covers them.
  for (const Written& run : runs) {
    for (const std::string* output : {&run.outcome.output, &run.outcome.errors, &run.sounds}) {
      for (const char* password : {"QZXW17", "MNBV28", "qzxw17", "mnbv28"}) {
        EXPECT_EQ(output->find(password), std::string::npos) << password;
      }
    }
  }
}

TEST_F(FrontEnd, AMappedDriveTakesDosNames) {
  std::filesystem::create_directories(directory.Path() / "m");
  WriteNumberedMenu(directory.File("m/MAIN.MNU"), 3);
  // M:\MAIN leads to m/MAIN.MNU under the temporary directory, with the extension added.
  const Outcome outcome = Run({"--drive", "M=m", "M:\\MAIN"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output << outcome.errors;
  const Outcome bad = Run({"--drive", "M=no-such-directory", "M:\\MAIN"}, "");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.errors.find("no-such-directory"), std::string::npos);
}

TEST_F(FrontEnd, AHostPathTooLongForDosGetsAHintToMapADrive) {
  std::filesystem::path deep = directory.Path();
  // Each step adds 28 characters and a separator, so six add 174, whatever the length of the
  // temporary directory's own path.
  for (int i = 0; i < 6; ++i) deep /= "a-rather-long-directory-name";
  std::filesystem::create_directories(deep);
  WriteNumberedMenu(deep / "MAIN.MNU", 3);
  const Outcome outcome = Run({(deep / "MAIN.MNU").string()}, "");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.errors.find("--drive"), std::string::npos) << outcome.errors;
  EXPECT_NE(outcome.errors.find("78"), std::string::npos) << outcome.errors;
}

TEST_F(FrontEnd, ADosNameTooLongForTheFileServicesGetsTheSameHint) {
  // The name has 3 + 80 = 83 characters. Being a DOS name already, it ends as a fatal file error,
  // while the long host path above ends with 2. The hint appears in both cases.
  const std::string name = "C:\\" + std::string(80, 'A');
  const Outcome outcome = Run({name}, "");
  EXPECT_EQ(outcome.exitCode, kFatalExitCode);
  EXPECT_EQ(outcome.output.rfind("ERROR! Invalid filename or disk full, ", 0), 0u) << outcome.output;
  EXPECT_NE(outcome.errors.find("--drive"), std::string::npos) << outcome.errors;
}

}  // namespace
}  // namespace kestran::testing
