// An ending signal ends a --loop run wherever it is: while the launched
// command runs (the command's process group gets the signal too) and while
// a later start blocks in a host call (its tape a FIFO nobody writes).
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
#include "support/run_program.h"

namespace kestran::testing {
namespace {

using std::chrono::seconds;

// A bound for a run that hangs, far above what a run takes (also under the
// sanitizers); no measure of speed.
constexpr seconds kHangs{60};

// The looping script a case started, ended when the case ends however it
// ends (its process id is in the file it writes when it starts).
struct InnerScript {
  std::filesystem::path startedFile;
  ~InnerScript() {
    const std::string pid = ReadWholeFile(startedFile);
    if (pid.empty()) return;
    const std::string process = "/proc/" + std::to_string(std::stoi(pid));
    if (ReadWholeFile(process + "/cmdline").find("inner") != std::string::npos) kill(std::stoi(pid), SIGKILL);
  }
};

class LoopSignal : public ::testing::Test {
 protected:
  // MAIN.MNU: slot 4 runs the script `job`, slot 5 says a word.
  LoopSignal() {
    WriteMenuFile(directory.File("MAIN.MNU"),
                  std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"Job", "sh job", ""}),
                                          MakeRecord(NumberedImage(2), {"Say", "echo SAID", ""})});
  }

  std::vector<std::string> LoopWords(const std::vector<std::string>& tapes) {
    std::vector<std::string> words = {"--loop", "--clock", "2026-12-21 10:00:00"};
    for (const std::string& tape : tapes) words.insert(words.end(), {"--tape", tape});
    words.insert(words.end(), {"--drive", "C=" + directory.Path().string(), "C:\\MAIN"});
    return words;
  }

  TemporaryDirectory directory;
};

TEST_F(LoopSignal, ASignalWhileTheCommandRunsReachesItsWholeGroupAndEndsTheLoop) {
  // `job` runs `inner`, which notes the signal it gets and ends: a process
  // below kestran's own child, which only the command's whole group reaches.
  // Its sleeps are short, as a sleep being started as the signal comes may
  // miss it.
  std::ofstream(directory.File("job")) << "sh inner\necho done >job-done\n";
  std::ofstream(directory.File("inner")) << "for s in INT TERM HUP; do trap \"echo $s >got-signal; exit 0\" $s; done\n"
                                            "echo $$ >started\n"
                                            "while :; do sleep 0.1; done\n";
  std::ofstream(directory.File("start1.tape")) << "key Enter\nkey Enter\n";
  std::ofstream(directory.File("start2.tape")) << "key Esc\n";
  struct Case {
    int signalNumber;
    const char* name;
  };
  for (const Case& sent : std::vector<Case>{{SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}}) {
    SCOPED_TRACE(sent.name);
    std::filesystem::remove(directory.File("started"));
    std::filesystem::remove(directory.File("got-signal"));
    const pid_t pid = StartProgram(directory.Path(), LoopWords({"start1.tape", "start2.tape"}));
    ASSERT_GT(pid, 0);
    const InnerScript inner{directory.File("started")};
    ASSERT_TRUE(WaitForFile(directory.File("started"), kHangs)) << ReadWholeFile(directory.File("stderr.txt"));
    kill(pid, sent.signalNumber);
    const std::optional<int> status = WaitForProgram(pid, kHangs);
    // A signal absorbed would leave the loop waiting for the command.
    ASSERT_TRUE(status.has_value()) << "kestran did not end while its command ran";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 128 + sent.signalNumber);
    EXPECT_TRUE(WaitForFile(directory.File("got-signal"), kHangs)) << "the command's group never got the signal";
    EXPECT_EQ(ReadWholeFile(directory.File("got-signal")), std::string(sent.name) + "\n");
  }
}

TEST_F(LoopSignal, ASignalInABlockingReadOfTheNextTapeEndsTheLoop) {
  // Start 1 launches `echo SAID`; start 2's tape is a FIFO that no one
  // writes, so its open blocks.
  std::ofstream(directory.File("start1.tape")) << "key Enter\nkey Right\nkey Enter\n";
  ASSERT_EQ(mkfifo(directory.File("start2.tape").c_str(), 0600), 0);
  const pid_t pid = StartProgram(directory.Path(), LoopWords({"start1.tape", "start2.tape"}));
  ASSERT_GT(pid, 0);
  const auto giveUp = std::chrono::steady_clock::now() + kHangs;
  while (ReadWholeFile(directory.File("stdout.txt")).find("SAID") == std::string::npos &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Long enough for start 2 to be in the open.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  const std::optional<int> status = WaitForProgram(pid, seconds(20));
  ASSERT_TRUE(status.has_value()) << "kestran did not end in the blocking open";
  ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
  EXPECT_EQ(ReadWholeFile(directory.File("stderr.txt")), "") << "a signal's end is no failure to report";
}

}  // namespace
}  // namespace kestran::testing
