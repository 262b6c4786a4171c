// Every DOS file call of a scripted session (start-up, page draws, the wallpaper
// commands, a sub-menu with its own file) fails in turn, with every kind of
// fault: the DOS errors, each critical-error code, short reads and writes,
// and real host errors (EIO, ENOSPC, EACCES, EMFILE, a failing lseek or
// close). The shell never crashes and always ends, and afterwards both menu
// files and PAPER.ICN hold the bytes they held before, except the stored
// choice (bytes 551..554 of PAPER.ICN) when a wallpaper command's write of it
// went through.
#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>
#include <string>
#include <vector>

#include "hosts/headless/session.h"
#include "platform/usage.h"
#include "support/menu_files.h"

namespace kestran::testing {
namespace {

namespace fn = pc::dos_function;
namespace err = pc::dos_error;

// Start-up, both pages, Fixed Paper, Random Paper, New Wallpaper; then the
// sub-menu of the first icon, and in it Show Paper (ended by a key after its
// first wallpaper) and Random Paper, which checks the sub-menu's file; EXIT.
constexpr const char* kSession =
    "key Enter\nkey PgDn\nkey End\nkey PgUp\nkey Alt+F\nkey Alt+W\nkey Alt+R\nkey Alt+W\nkey Alt+F\n"
    "key Enter\nkey Alt+S\nkey Space\nkey Alt+R\nkey Esc\n";

struct FaultKind {
  std::string name;
  pc::DosFault fault;
};

std::vector<FaultKind> FaultKinds(std::uint8_t function) {
  std::vector<FaultKind> kinds;
  for (std::uint16_t error : {err::kFileNotFound, err::kPathNotFound, err::kTooManyOpenFiles, err::kAccessDenied,
                              err::kInvalidHandle, err::kGeneralFailure}) {
    kinds.push_back({"DOS error " + std::to_string(error), pc::DosFault::Error(function, error)});
  }
  kinds.push_back({"sharing violation", pc::DosFault::SharingViolation(function)});
  for (int code : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0F}) {
    kinds.push_back({"critical error " + std::to_string(code),
                     pc::DosFault::Critical(function, static_cast<pc::CriticalError>(code))});
  }
  if (function == fn::kRead || function == fn::kWrite) {
    for (std::uint16_t bytes : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{554}}) {
      kinds.push_back({"short transfer of " + std::to_string(bytes), pc::DosFault::ShortTransfer(function, bytes)});
    }
  }
  for (const auto& [name, error] : std::vector<std::pair<std::string, int>>{
           {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ESPIPE", ESPIPE}}) {
    kinds.push_back({"host " + name, pc::DosFault::Host(function, error)});
  }
  return kinds;
}

// The matrix runs in shards (a function's calls, every 16th from one start)
// so that CTest spreads it over the machine's cores.
constexpr int kShards = 16;

class FileFaultMatrix : public ::testing::TestWithParam<std::tuple<std::uint8_t, int>> {
 protected:
  FileFaultMatrix() {
    std::vector<IconRecord> main = NumberedRecords(58);
    main[0] = MakeRecord(NumberedImage(1), {"TOOLS", "SUB.MNU", ""});
    WriteMenuFile(directory.File("MAIN.MNU"), main);
    WriteNumberedMenu(directory.File("SUB.MNU"), 3);
    std::vector<IconRecord> tiles;
    for (int n = 1; n <= 4; ++n) tiles.push_back(MakeRecord(NumberedImage(n * 4), {"", "", "2   "}));
    WriteMenuFile(directory.File("PAPER.ICN"), tiles);
    menu = ReadBytes(directory.File("MAIN.MNU"));
    subMenu = ReadBytes(directory.File("SUB.MNU"));
    paper = ReadBytes(directory.File("PAPER.ICN"));
  }

  headless::SessionOptions Options() const {
    headless::SessionOptions options;
    options.tape = kSession;
    options.machine.drives = {{'C', directory.Path().string(), pc::DriveAccess::ReadWrite}};
    options.machine.date = {2026, 12, 21};
    options.machine.ticksSinceMidnight = 600000;
    options.host.mostPollsPerStep = 20000;
    return options;
  }

  void RestoreFiles() {
    WriteBytes(directory.File("MAIN.MNU"), menu);
    WriteBytes(directory.File("SUB.MNU"), subMenu);
    WriteBytes(directory.File("PAPER.ICN"), paper);
  }

  // What the files hold is what they held, but for a stored choice the
  // commands can write: a wallpaper number (1 to 4) or four blanks.
  void ExpectFilesKept(const std::string& what) {
    EXPECT_EQ(ReadBytes(directory.File("MAIN.MNU")), menu) << what;
    EXPECT_EQ(ReadBytes(directory.File("SUB.MNU")), subMenu) << what;
    std::vector<std::uint8_t> now = ReadBytes(directory.File("PAPER.ICN"));
    ASSERT_EQ(now.size(), paper.size()) << what;
    const std::string choice(now.begin() + 551, now.begin() + 555);
    EXPECT_TRUE(choice == "    " || (choice[0] >= '1' && choice[0] <= '4' && choice.substr(1) == "   "))
        << what << ": stored choice '" << choice << "'";
    std::copy(paper.begin() + 551, paper.begin() + 555, now.begin() + 551);
    EXPECT_EQ(now, paper) << what << ": PAPER.ICN changed beyond its stored choice";
  }

  TemporaryDirectory directory;
  std::vector<std::uint8_t> menu;
  std::vector<std::uint8_t> subMenu;
  std::vector<std::uint8_t> paper;
};

TEST_P(FileFaultMatrix, EveryCallFailsInTurnWithEveryFaultAndTheFilesSurvive) {
  const auto [function, shard] = GetParam();
  std::uint64_t calls = 0;
  {
    headless::Session session(Options());
    const common::RunResult result = session.Run("C:\\MAIN");
    ASSERT_EQ(result.exitCode, 0);
    ASSERT_FALSE(result.tapeRanOut) << "the session without faults ends by EXIT";
    ASSERT_EQ(session.State().menuPath, "C:\\SUB.MNU") << "the session without faults ends in the sub-menu";
    calls = session.Machine().DosServices().Calls(function);
    if (function == fn::kRead) {
      ASSERT_GT(calls, 50u);
    }
    if (function == fn::kWrite) {
      ASSERT_GT(calls, 0u) << "the wallpaper commands write the stored choice";
    }
  }
  RestoreFiles();
  for (std::uint64_t call = static_cast<std::uint64_t>(shard); call < calls; call += kShards) {
    for (FaultKind& kind : FaultKinds(function)) {
      kind.fault.skip = static_cast<int>(call);
      const std::string what =
          "function " + std::to_string(function) + " call " + std::to_string(call + 1) + ": " + kind.name;
      headless::Session session(Options());
      session.Machine().DosServices().InjectFault(kind.fault);
      const common::RunResult result = session.Run("C:\\MAIN");
      // A fault may make the menu file unreadable: the run then ends with its message.
      if (result.tapeRanOut) {
        EXPECT_EQ(result.exitCode, common::kTapeRanOutExitCode) << what;
      } else {
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == kFatalExitCode) << what << ": " << result.exitCode;
      }
      ExpectFilesKept(what);
      RestoreFiles();
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FileCalls, FileFaultMatrix,
                         ::testing::Combine(::testing::Values(fn::kOpen, fn::kClose, fn::kRead, fn::kWrite, fn::kSeek,
                                                              fn::kFileAttributes, fn::kFindFirst),
                                            ::testing::Range(0, kShards)));

}  // namespace
}  // namespace kestran::testing
