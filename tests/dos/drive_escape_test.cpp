// A drive's files are opened beneath its directory at the moment of the
// open: a directory swapped for a symbolic link to elsewhere while the shell
// runs (renameat2 with RENAME_EXCHANGE, in a loop on another thread) never
// lets an open return bytes from outside the drive, for reading or writing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <thread>

#include "dos/dos_fixture.h"

namespace kestran::testing {
namespace {

class DriveEscape : public DosDriveTest {
 protected:
  DriveEscape() {
    WriteHostFile(outside.Path() / "MAIN.MNU", "OUTSIDE!");
    Put("MENUS/MAIN.MNU", "inside..");
    std::filesystem::create_directory_symlink(outside.Path(), Host("SWAP"));
  }

  // Swaps MENUS (a directory) and SWAP (a link out of the drive) until stopped.
  void StartSwapping() {
    swapper = std::thread([this] {
      const std::string a = Host("MENUS").string();
      const std::string b = Host("SWAP").string();
      while (!stop.load(std::memory_order_relaxed)) {
        renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        ++swaps;
      }
    });
  }
  void StopSwapping() {
    stop = true;
    swapper.join();
  }

  TemporaryDirectory outside;
  std::thread swapper;
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
};

TEST_F(DriveEscape, NoOpenDuringASwapReachesOutsideTheDrive) {
  StartSwapping();
  int opened = 0;
  int escaped = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::uint8_t mode = static_cast<std::uint8_t>(i % 3);  // read, write, read and write
    const pc::DosResult open = Dos().Open("MENUS\\MAIN.MNU", mode);
    if (open.carry) continue;
    ++opened;
    if (mode != 1) {
      std::array<std::uint8_t, 8> bytes{};
      const pc::DosResult read = Dos().Read(open.value, bytes);
      // The first byte may have been written by an earlier open.
      if (!read.carry && read.value == 8 && std::string(bytes.begin() + 1, bytes.end()) == "UTSIDE!") ++escaped;
    }
    if (mode != 0) {
      const std::array<std::uint8_t, 1> mark = {'w'};
      Dos().Seek(open.value, 0, 0);
      Dos().Write(open.value, mark);
    }
    Dos().Close(open.value);
  }
  StopSwapping();
  EXPECT_EQ(escaped, 0) << "of " << opened << " opens, " << swaps << " swaps";
  EXPECT_GT(opened, 0) << "no open succeeded at all: the test shows nothing";
  EXPECT_EQ(ReadHostFile(outside.Path() / "MAIN.MNU"), "OUTSIDE!");
}

TEST_F(DriveEscape, LinksThatStayInsideTheDriveStillOpen) {
  Put("REAL/DATA.TXT", "real");
  std::filesystem::create_directory_symlink("REAL", Host("RELATIVE"));
  std::filesystem::create_directory_symlink(Host("REAL"), Host("ABSOLUTE"));
  for (const char* name : {"RELATIVE\\DATA.TXT", "ABSOLUTE\\DATA.TXT"}) {
    const pc::DosResult open = Dos().Open(name, 2);
    ASSERT_FALSE(open.carry) << name;
    std::array<std::uint8_t, 4> bytes{};
    EXPECT_EQ(Dos().Read(open.value, bytes).value, 4) << name;
    Dos().Close(open.value);
  }
}

}  // namespace
}  // namespace kestran::testing
