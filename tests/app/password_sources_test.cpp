// The DOS-access password as a user gives it: from one place only, never
// one that cannot be typed back at the prompt, read once for a whole --loop,
// and never left in the environment of a launched command or of kestran.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/menu_files.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

class PasswordSources : public ::testing::Test {
 protected:
  PasswordSources() {
    WriteMenuFile(directory.File("MAIN.MNU"),
                  std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Look", "sh look", ""}),
                                          MakeRecord(NumberedImage(2), {"Remove", "rm pw", ""})});
  }

  ProgramOutcome Run(const std::vector<std::string>& words, const std::string& tape, const std::string& environment = "") {
    std::ofstream(directory.File("steps.tape"), std::ios::binary) << tape;
    std::vector<std::string> all = {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00"};
    all.insert(all.end(), words.begin(), words.end());
    return RunProgram(directory.Path(), all, environment);
  }

  TemporaryDirectory directory;
};

// A tape that leaves through EXIT with this answer at the password prompt.
std::string ExitWith(const std::string& answer) { return "key Enter\nkey Esc\ntype " + answer + "\nkey Enter\n"; }

TEST_F(PasswordSources, APasswordGivenInMoreThanOnePlaceIsRefused) {
  // Each would silently drop the other: "MAIN.MNU/" even means no password.
  std::ofstream(directory.File("pw")) << "secret\n";
  struct Case {
    std::vector<std::string> words;
    std::string environment;
  };
  for (const Case& given : std::vector<Case>{{{"MAIN.MNU/", "--password-file", "pw"}, ""},
                                             {{"MAIN/other", "--password-file", "pw"}, ""},
                                             {{"MAIN", "/"}, "KESTRAN_PASSWORD=secret"},
                                             {{"MAIN", "--password-file", "pw"}, "KESTRAN_PASSWORD=secret"}}) {
    SCOPED_TRACE(given.words[0] + " " + given.environment);
    const ProgramOutcome outcome = Run(given.words, "key Enter\nkey Esc\n", given.environment);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.errors;
    EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
    EXPECT_NE(outcome.errors.find("more than one place"), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.output.find("Type any key"), std::string::npos) << "the shell started";
  }
}

TEST_F(PasswordSources, APasswordThatCannotBeTypedBackIsRefusedWithoutShowingIt) {
  struct Case {
    std::string password;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"ABCDEFGHI JK", "blank"},                         // its first ten end in a blank
      {"AB CD", "blank"},                                // the prompt takes no blank
      {" SECRET", "blank"},                              // nor a leading one
      {"\xE2\x82\xAC" "1", "code page 437 lacks"},       // €
      {"\xE2\x98\xBA" "1", "cannot be typed"},           // ☺, code 1: a control key
      {"\xC3" "1", "not UTF-8"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.password);
    std::ofstream(directory.File("pw"), std::ios::binary) << bad.password << "\n";
    const std::vector<ProgramOutcome> outcomes = {
        Run({"--password-file", "pw", "MAIN"}, "key Enter\nkey Esc\n"),
        Run({"MAIN"}, "key Enter\nkey Esc\n", "KESTRAN_PASSWORD=" + ShellQuoted(bad.password)),
        Run({"MAIN", "/" + bad.password}, "key Enter\nkey Esc\n"),
    };
    for (const ProgramOutcome& outcome : outcomes) {
      EXPECT_EQ(outcome.exitCode, 2) << outcome.errors;
      EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
      EXPECT_NE(outcome.errors.find(bad.reason), std::string::npos) << outcome.errors;
      EXPECT_EQ(outcome.errors.find(bad.password), std::string::npos) << "the password is shown";
      EXPECT_EQ(outcome.output.find("Type any key"), std::string::npos) << "the shell started";
    }
  }
}

TEST_F(PasswordSources, APasswordTheKeyboardCanTypeIsKeptAndLeavesEXIT) {
  // é is code 130, typed as on the keypad with Alt; the tape types it as
  // that byte. The one blank that can be typed: ten characters, Backspace
  // after the tenth blanks the ninth.
  struct Case {
    std::string given;
    std::string typed;
  };
  for (const Case& good : std::vector<Case>{{"\xC3\xA9" "1", "\x82" "1"},
                                            {"Abcdefgh J", "abcdefghXJ\nkey Backspace"}}) {
    SCOPED_TRACE(good.given);
    std::ofstream(directory.File("pw"), std::ios::binary) << good.given << "\n";
    const std::vector<ProgramOutcome> outcomes = {
        Run({"--password-file", "pw", "MAIN"}, ExitWith(good.typed)),
        Run({"MAIN"}, ExitWith(good.typed), "KESTRAN_PASSWORD=" + ShellQuoted(good.given)),
        Run({"MAIN", "/" + good.given}, ExitWith(good.typed)),
    };
    for (const ProgramOutcome& outcome : outcomes) {
      EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
      EXPECT_EQ(outcome.errors, "");
    }
  }
}

TEST_F(PasswordSources, OfALongerPasswordTheFirstTenCountWithOneWarning) {
  // As the shell reads /PASSWORD: the first 10 characters guard EXIT, from
  // every place; one line says so, never with the password.
  const std::string given = "Secret-Pass-14";
  std::ofstream(directory.File("pw")) << given << "\n";
  const std::vector<ProgramOutcome> outcomes = {
      Run({"--password-file", "pw", "MAIN"}, ExitWith("secret-pas")),
      Run({"MAIN"}, ExitWith("secret-pas"), "KESTRAN_PASSWORD=" + given),
      Run({"MAIN", "/" + given}, ExitWith("secret-pas")),
      Run({"MAIN/" + given}, ExitWith("secret-pas")),
  };
  for (const ProgramOutcome& outcome : outcomes) {
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "kestran: the DOS-access password is longer than 10 characters: only its first 10 count\n");
    EXPECT_EQ(outcome.errors.find("Secret"), std::string::npos);
  }
  // The ten alone do not leave when typed short of them.
  const ProgramOutcome short_ = Run({"MAIN", "/" + given}, ExitWith("secret-pa"));
  EXPECT_NE(short_.exitCode, 0);

  // Once for all the starts of --loop.
  std::ofstream(directory.File("start1.tape")) << "key Enter\nkey Right\nkey Enter\n";  // rm pw
  std::ofstream(directory.File("start2.tape")) << ExitWith("secret-pas").substr(std::string("key Enter\n").size());
  for (const std::vector<std::string>& source :
       std::vector<std::vector<std::string>>{{"MAIN/" + given}, {"--password-file", "pw", "MAIN"}}) {
    std::vector<std::string> words = {"--loop", "--tape", "start1.tape", "--tape", "start2.tape"};
    words.insert(words.end(), source.begin(), source.end());
    std::ofstream(directory.File("pw")) << given << "\n";
    const ProgramOutcome loop = RunProgram(directory.Path(), words);
    EXPECT_EQ(loop.exitCode, 0) << loop.errors;
    EXPECT_EQ(loop.errors, "kestran: the DOS-access password is longer than 10 characters: only its first 10 count\n");
  }
}

TEST_F(PasswordSources, AMissingPasswordFileIsToldWithItsReason) {
  const ProgramOutcome outcome = Run({"--password-file", "nofile", "MAIN"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.errors, "kestran: the password file nofile: No such file or directory\n");
}

TEST_F(PasswordSources, TheLoopReadsThePasswordFileOnce) {
  // Start 1 launches `rm pw`; start 2 still asks for the password at EXIT.
  std::ofstream(directory.File("pw")) << "secret\n";
  std::ofstream(directory.File("start1.tape")) << "key Enter\nkey Right\nkey Enter\n";
  std::ofstream(directory.File("start2.tape")) << "key Esc\ntype secret\nkey Enter\n";
  const ProgramOutcome outcome =
      RunProgram(directory.Path(), {"--loop", "--tape", "start1.tape", "--tape", "start2.tape", "--password-file",
                                    "pw", "MAIN"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_FALSE(std::filesystem::exists(directory.File("pw")));
  EXPECT_EQ(outcome.errors, "");
}

TEST_F(PasswordSources, TheEnvironmentPasswordIsGoneBeforeAnythingIsLaunched) {
  // Start 1 launches `sh look`, which keeps its environment and waits;
  // meanwhile kestran's own first environment is read as other tools read
  // it. Start 2 still guards EXIT with the password.
  std::ofstream(directory.File("look")) << "env >seen-env\n: >started\nwhile [ ! -e go ]; do sleep 0.05; done\n";
  std::ofstream(directory.File("start1.tape")) << "key Enter\nkey Enter\n";
  std::ofstream(directory.File("start2.tape")) << "key Esc\ntype qzx17\nkey Enter\n";
  const pid_t pid = StartProgram(directory.Path(),
                                 {"--loop", "--tape", "start1.tape", "--tape", "start2.tape", "--clock",
                                  "2024-12-20 10:00:00", "MAIN"},
                                 {"KESTRAN_PASSWORD=qzx17"});
  ASSERT_GT(pid, 0);
  const bool started = WaitForFile(directory.File("started"), std::chrono::seconds(60));
  const std::string firstEnvironment = ReadWholeFile("/proc/" + std::to_string(pid) + "/environ");
  std::ofstream(directory.File("go"));
  const std::optional<int> status = WaitForProgram(pid, std::chrono::seconds(60));
  ASSERT_TRUE(started) << ReadWholeFile(directory.File("stderr.txt"));
  EXPECT_FALSE(firstEnvironment.empty());
  // Under qemu's user mode (the arm64 suite on an amd64 machine) the kernel
  // shows qemu's own copy of the first environment, which the emulated
  // program cannot reach; on an arm64 machine it is the program's.
  if (!kTestsRunUnderEmulator) {
    EXPECT_EQ(firstEnvironment.find("qzx17"), std::string::npos) << "kestran's /proc/PID/environ shows the password";
  }
  const std::string seen = ReadWholeFile(directory.File("seen-env"));
  EXPECT_NE(seen.find("PATH="), std::string::npos) << seen;
  EXPECT_EQ(seen.find("KESTRAN_PASSWORD"), std::string::npos) << "the launched command inherited it";
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadWholeFile(directory.File("stderr.txt"));
}

}  // namespace
}  // namespace kestran::testing
