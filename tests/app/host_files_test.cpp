// The files the host reads and writes, tried as a careless or hostile user
// would: unusable password files and tapes are refused with exit 2 and one
// line (a machine without a mouse skips a tape's mouse steps, with one
// warning); shots, the sound log and the recording never leave a half-written
// file or write through a link, and a failed write ends non-zero; SIGINT,
// SIGTERM and SIGHUP end a run with 128 + the signal's number.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/menu_files.h"
#include "platform/usage.h"
#include "support/run_program.h"

namespace kestran::testing {
namespace {

// True for "x\n", false for "x" and for "a\nb\n". The empty check has to stay: for an empty text
// size() - 1 wraps round to the same value as npos, and the comparison would hold.
bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

class HostFiles : public ::testing::Test {
 protected:
  // Members are constructed before the constructor's body runs, so the directory already exists
  // here. The menu itself has no password; tests that want one pass it in.
  HostFiles() { WriteNumberedMenu(directory.File("MAIN.MNU"), 3); }

  // The environment text is placed before the command as shell source. That is why callers can
  // quote a value in it, or set a trap and a limit for the run.
  ProgramOutcome Run(const std::vector<std::string>& words, const std::string& tape, const std::string& environment = "") {
    std::ofstream(directory.File("steps.tape")) << tape;
    std::vector<std::string> all = {"--headless", "--tape", "steps.tape", "--clock", "2024-12-20 10:00:00"};
    all.insert(all.end(), words.begin(), words.end());
    return RunProgram(directory.Path(), all, environment);
  }

  // Files in the directory whose names start with a dot: temporary files left behind.
  std::vector<std::string> Leftovers(const std::filesystem::path& where) {
    std::vector<std::string> names;
    // The listing does not go into subdirectories, so a shots directory has to be looked at
    // separately.
    for (const auto& entry : std::filesystem::directory_iterator(where)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') names.push_back(name);
    }
    return names;
  }

  TemporaryDirectory directory;
};

// --- The password file ---------------------------------------------------------

TEST_F(HostFiles, APasswordFileThatGuardsNothingIsRefused) {
  std::filesystem::create_directories(directory.File("a-directory"));
  std::ofstream(directory.File("empty"));
  // Only the first line counts as the password. A usable second line must not rescue a blank first
  // one.
  std::ofstream(directory.File("blanks")) << "     \nsecret\n";
  // The length is given because a string built from the bare literal would stop at the first zero
  // byte, and this file would be a second empty one.
  std::ofstream(directory.File("nul"), std::ios::binary) << std::string("\0\0\0\n", 4);
  std::ofstream(directory.File("long")) << std::string(5000, 'x');
  struct Case {
    std::string file;
    std::string reason;
  };
  // /dev/zero never ends, so the reading must stop at the limit by itself. It is expected to be
  // reported as too long although its bytes are control characters; the four-byte file gets the
  // other reason.
  for (const Case& bad : std::vector<Case>{{"empty", "is empty"},
                                           {"blanks", "only blanks"},
                                           {"nul", "control character"},
                                           {"a-directory", "is a directory"},
                                           {"long", "longer than 1024"},
                                           {"/dev/zero", "longer than 1024"},
                                           {"missing", "No such file"}}) {
    // The tape is a usable one, so status 2 can only come from the password file: an accepted
    // password would end this tape with 3, and no password with 0.
    const ProgramOutcome outcome = Run({"--password-file", bad.file, "MAIN"}, "key Enter\nkey Esc\n");
    EXPECT_EQ(outcome.exitCode, 2) << bad.file << "\n" << outcome.output;
    EXPECT_TRUE(OneLine(outcome.errors)) << bad.file << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(bad.reason), std::string::npos) << bad.file << ": " << outcome.errors;
    EXPECT_EQ(outcome.output.find("Type any key"), std::string::npos) << bad.file << ": the shell started";
  }
}

TEST_F(HostFiles, APasswordOfBlanksInTheEnvironmentIsRefused) {
  // The quotes are for the shell; the program receives three blanks.
  const ProgramOutcome blanks = Run({"MAIN"}, "key Enter\nkey Esc\n", "KESTRAN_PASSWORD='   '");
  EXPECT_EQ(blanks.exitCode, 2);
  EXPECT_TRUE(OneLine(blanks.errors)) << blanks.errors;
  // Set but empty counts as not set.
  const ProgramOutcome empty = Run({"MAIN"}, "key Enter\nkey Esc\n", "KESTRAN_PASSWORD=");
  // Status 0 shows that Esc left without asking, since a password would have let the tape run out
  // with 3.
  EXPECT_EQ(empty.exitCode, 0) << empty.errors;
}

TEST_F(HostFiles, APasswordTheCommandLineWouldCutIsRefused) {
  std::ofstream(directory.File("password")) << "secret\n";
  std::vector<std::string> words = {"--password-file", "password", "MAIN"};
  // Twelve words of 11 characters with a blank each make 144, past the 126 the message must name
  // even before the menu and the password are counted.
  for (int i = 0; i < 12; ++i) words.push_back("filler-word");
  const ProgramOutcome outcome = Run(words, "key Enter\nkey Esc\n");
  EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
  EXPECT_NE(outcome.errors.find("126"), std::string::npos) << outcome.errors;
}

// --- The tape ------------------------------------------------------------------

TEST_F(HostFiles, ATapeThatIsNoFileOrTooBigIsRefused) {
  std::filesystem::create_directories(directory.File("tape-directory"));
  for (const std::string tape : {"tape-directory", "/dev/zero"}) {
    // Run would always write and name steps.tape, so the program is started directly with the tape
    // under test.
    const ProgramOutcome outcome =
        RunProgram(directory.Path(), {"--headless", "--tape", tape, "--clock", "2024-12-20 10:00:00", "MAIN"});
    EXPECT_EQ(outcome.exitCode, 2) << tape;
    EXPECT_TRUE(OneLine(outcome.errors)) << tape << ": " << outcome.errors;
  }
}

TEST_F(HostFiles, ATapeLineLongerThanAStepMayBeIsRefused) {
  const ProgramOutcome outcome = Run({"MAIN"}, "key Enter\ntype " + std::string(5000, 'a') + "\n");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  // The first line is valid, so the error must give the number of the offending line and not just
  // refuse the tape.
  EXPECT_NE(outcome.errors.find("line 2"), std::string::npos) << outcome.errors;
}

TEST_F(HostFiles, AWaitLongerThanADayIsRefusedBeforeTheRun) {
  // Years in the screen saver would take minutes of work: a step's wait lasts
  // a day at most, and the tape says so before anything runs.
  for (const std::string wait : {"wait 1573041t", "wait 999999999t", "wait 86401s"}) {
    const ProgramOutcome outcome = Run({"MAIN"}, "key Enter\nkey Tab\n" + wait + "\n");
    EXPECT_EQ(outcome.exitCode, 2) << wait;
    EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
    EXPECT_NE(outcome.errors.find("line 3: " + wait + " is longer than a day"), std::string::npos) << outcome.errors;
    // Two valid steps stand before the long wait. Empty output shows that the whole tape is
    // checked before the first of them is carried out.
    EXPECT_TRUE(outcome.output.empty()) << "the shell did not start: " << outcome.output;
  }
}

// --- Shots, the sound log ----------------------------------------------------------

TEST_F(HostFiles, WithoutAMouseTheTapesMouseStepsAreSkippedWithOneWarning) {
  // Where the shell never looks at the mouse (the screen saver without one)
  // a mouse step would hold the tape still; skipped, the keys after it end
  // the saver and leave through EXIT.
  const ProgramOutcome outcome =
      Run({"--no-mouse", "MAIN"}, "key Enter\nkey Tab\nwait 2s\nmove 300 300\nkey a\nclick left 5 5\nkey Esc\n");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("line 4"), std::string::npos) << outcome.errors;
  EXPECT_NE(outcome.errors.find("no mouse"), std::string::npos) << outcome.errors;
}

TEST_F(HostFiles, AShotReplacesALinkInsteadOfWritingThroughIt) {
  std::ofstream(directory.File("precious")) << "keep me";
  std::filesystem::create_directories(directory.File("shots"));
  // The link sits under the very name the shot will use. Opening that name for writing would
  // follow it and overwrite the target.
  std::filesystem::create_symlink(directory.File("precious"), directory.File("shots/desktop.png"));
  const ProgramOutcome outcome = Run({"--shots", "shots", "MAIN"}, "key Enter\nshot desktop\nkey Esc\n");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  std::ifstream precious(directory.File("precious"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "keep me");
  // is_symlink looks at the name itself and does not follow it, so this shows the link was
  // replaced by a file. The size then rules out an empty or barely begun picture.
  EXPECT_FALSE(std::filesystem::is_symlink(directory.File("shots/desktop.png")));
  EXPECT_GT(std::filesystem::file_size(directory.File("shots/desktop.png")), 1000u);
}

TEST_F(HostFiles, AShotThatCannotBeWrittenWholeLeavesNothingAndEndsNonZero) {
  std::filesystem::create_directories(directory.File("shots"));
  // Files of at most 2 KiB, and the signal for a bigger one ignored: the
  // write fails part way, as on a full disk.
  const ProgramOutcome outcome = Run({"--shots", "shots", "MAIN"}, "key Enter\nshot desktop\nshot again\nkey Esc\n",
                                     "trap '' XFSZ; ulimit -f 2;");
  EXPECT_EQ(outcome.exitCode, 4) << outcome.errors;
  // The tape asks for two shots, yet only one line may appear, and it names the first.
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("desktop"), std::string::npos) << outcome.errors;
  // An empty directory rules out both a cut-off picture and a temporary file.
  EXPECT_TRUE(std::filesystem::is_empty(directory.File("shots")));
}

TEST_F(HostFiles, ASoundLogThatCannotBeWrittenEndsNonZero) {
  // On Linux every write to /dev/full fails as on a full disk. The tape by itself would end with
  // 0, so the 4 comes from the log alone.
  const ProgramOutcome outcome = Run({"--sound-log", "/dev/full", "MAIN"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(outcome.exitCode, 4) << outcome.errors;
  EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("/dev/full"), std::string::npos) << outcome.errors;
}

TEST_F(HostFiles, TheSoundLogAppearsWholeAtTheEnd) {
  // An older log is put in place to show that the new one replaces it and is not appended.
  std::ofstream(directory.File("sounds.log")) << "old\n";
  const ProgramOutcome outcome = Run({"--sound-log", "sounds.log", "MAIN"}, "key Enter\nkey Esc\n");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  std::ifstream log(directory.File("sounds.log"));
  const std::string text(std::istreambuf_iterator<char>(log), {});
  EXPECT_NE(text.find(" bell\n"), std::string::npos) << text;  // the notice's beep
  EXPECT_EQ(text.find("old"), std::string::npos) << text;
  EXPECT_TRUE(Leftovers(directory.Path()).empty());
}

// A FIFO without a reader at the name of a file the host writes fails, never
// waits: a shot's is a failed write (exit 4); the sound log's, opened before
// the run, is refused as any sound log that cannot be opened (exit 2). A
// device is written in place as before.
TEST_F(HostFiles, AFifoWithoutAReaderIsAFailedWriteAndADeviceIsWrittenInPlace) {
  std::filesystem::create_directories(directory.File("shots"));
  ASSERT_EQ(::mkfifo(directory.File("shots/desktop.png").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(directory.File("sounds.fifo").c_str(), 0644), 0);
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    const char* named;  // in the one line of errors, for a failure
  };
  const Case cases[] = {
      {{"--shots", "shots", "MAIN"}, 4, "desktop"},
      {{"--sound-log", "sounds.fifo", "MAIN"}, 2, "sounds.fifo"},
      {{"--sound-log", "/dev/null", "MAIN"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1]);
    // Under `timeout`: an open that waits for a reader would otherwise hold the suite.
    const ProgramOutcome outcome = Run(c.words, "key Enter\nshot desktop\nkey Esc\n", "timeout -k 5 300");
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
    if (c.named == nullptr) continue;
    EXPECT_TRUE(OneLine(outcome.errors)) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.named), std::string::npos) << outcome.errors;
  }
}

TEST_F(HostFiles, AFifoWithAReaderIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo(directory.File("sounds.fifo").c_str(), 0644), 0);
  const int reader = ::open(directory.File("sounds.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const ProgramOutcome outcome =
      Run({"--sound-log", "sounds.fifo", "MAIN"}, "key Enter\nkey Esc\n", "timeout -k 5 300");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  char bytes[4096] = {};
  const ssize_t got = ::read(reader, bytes, sizeof bytes - 1);
  ::close(reader);
  ASSERT_GT(got, 0);
  EXPECT_NE(std::string(bytes).find(" bell\n"), std::string::npos) << bytes;  // the notice's beep
  EXPECT_TRUE(Leftovers(directory.Path()).empty());
}

// --- Start-up ------------------------------------------------------------------------

TEST_F(HostFiles, AMenuNameWithWildcardsIsAnInvalidFilename) {
  for (const std::string name : {"C:\\M*", "C:\\MA?N", "*.MNU"}) {
    const ProgramOutcome outcome = Run({"--drive", "C=.", name}, "key Enter\nkey Esc\n");
    EXPECT_EQ(outcome.exitCode, kFatalExitCode) << name;
    EXPECT_EQ(outcome.output.rfind("ERROR! Invalid filename or disk full, ", 0), 0u) << name << ": " << outcome.output;
    EXPECT_EQ(outcome.output.find("Type any key"), std::string::npos) << name;
  }
}

TEST_F(HostFiles, AMenuNameEndingInADotOpensTheFileWithoutAnExtension) {
  WriteNumberedMenu(directory.File("ABC"), 2);
  for (const std::string name : {"C:\\ABC.", "ABC.", "./ABC."}) {
    const ProgramOutcome outcome = Run({"--drive", "C=.", name}, "key Enter\nkey Esc\n");
    EXPECT_EQ(outcome.exitCode, 0) << name;
    EXPECT_NE(outcome.output.find("Type any key"), std::string::npos) << name << ": " << outcome.output;
    EXPECT_EQ(outcome.output.find("ERROR!"), std::string::npos) << name << ": " << outcome.output;
  }
}

TEST_F(HostFiles, TheWindowHostChecksItsDrivesToo) {
  // Without --headless the window host is chosen, and SDL's dummy driver lets it run on a machine
  // with no display.
  const ProgramOutcome outcome = RunProgram(directory.Path(), {"--drive", "M=no-such-directory", "M:\\MAIN"},
                                            "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.errors.find("no-such-directory"), std::string::npos) << outcome.errors;
}

// --- Signals --------------------------------------------------------------------------

// A PNG file that ends with its IEND chunk.
bool WholePng(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  // The size is tested first, because with fewer than twelve bytes the subtraction would point
  // before the start of the data. The IEND chunk carries no data, so these bytes are the same in
  // every PNG.
  return bytes.size() > sizeof kEnd && std::equal(std::begin(kEnd), std::end(kEnd), bytes.end() - sizeof kEnd);
}

TEST_F(HostFiles, AnEndingSignalEndsTheRunCleanlyWithTheShellConventionsStatus) {
  std::string tape = "key Enter\n";
  for (int i = 0; i < 4000; ++i) tape += "shot s" + std::to_string(i % 50) + "\nkey Right\n";
  // Then a screen saver for years, as waits of a day (the longest one may be):
  // the run is still under way when the signal comes.
  for (int day = 0; day < 1000; ++day) tape += "wait 86400s\n";
  std::ofstream(directory.File("steps.tape")) << tape;
  std::filesystem::create_directories(directory.File("shots"));
  struct Case {
    int signalNumber;
    int delayMs;
  };
  for (const Case& sent : std::vector<Case>{{SIGTERM, 150}, {SIGINT, 250}, {SIGHUP, 350}, {SIGTERM, 600}}) {
    std::filesystem::remove_all(directory.File("shots"));
    std::filesystem::create_directories(directory.File("shots"));
    const pid_t pid = StartProgram(directory.Path(), {"--headless", "--tape", "steps.tape", "--shots", "shots",
                                               "--sound-log", "sounds.log", "--clock", "2024-12-20 10:00:00", "MAIN"});
    ASSERT_GT(pid, 0);
    // The signal is meant for a run under way: the first shot shows the run has
    // begun, however slowly the program starts (a sanitizer build starts slowly).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::is_empty(directory.File("shots")) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(sent.delayMs));
    kill(pid, sent.signalNumber);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + sent.signalNumber);
    for (const auto& entry : std::filesystem::directory_iterator(directory.File("shots"))) {
      EXPECT_EQ(entry.path().filename().string()[0] != '.', true) << "left behind: " << entry.path();
      EXPECT_TRUE(WholePng(entry.path())) << entry.path() << " after signal " << sent.signalNumber;
    }
    EXPECT_TRUE(std::filesystem::exists(directory.File("sounds.log")));
    EXPECT_TRUE(Leftovers(directory.Path()).empty());
  }
}

}  // namespace
}  // namespace kestran::testing
