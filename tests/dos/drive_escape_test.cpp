// A drive's files are opened beneath the directory it was mapped to: a
// directory in the drive, or the drive's own directory, swapped for a
// symbolic link to elsewhere while the shell runs (renameat2 with
// RENAME_EXCHANGE, in a loop on another thread) never lets an open return
// bytes from outside the drive, for reading or writing; a FIFO swapped in
// for a file never holds an open, and is no file for DOS.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/shell_rig.h"
#include "dos/dos_fixture.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

namespace err = pc::dos_error;

class DriveEscape : public DosDriveTest {
 protected:
  DriveEscape() {
    WriteHostFile(outside.Path() / "MAIN.MNU", "OUTSIDE!");
    Put("MENUS/MAIN.MNU", "inside..");
    std::filesystem::create_directory_symlink(outside.Path(), Host("SWAP"));
    Put("DRIVE/MAIN.MNU", "inside..");
    std::filesystem::create_directory_symlink(outside.Path(), Host("DRIVE-SWAP"));
    EXPECT_TRUE(Dos().MapDrive('D', Host("DRIVE").string()));
    EXPECT_EQ(::mkfifo(Host("MENUS/PIPE").c_str(), 0644), 0);
    // A second name for the FIFO that the swaps leave alone.
    EXPECT_EQ(::link(Host("MENUS/PIPE").c_str(), Host("KEEP-PIPE").c_str()), 0);
  }

  // Swaps the two host names until stopped.
  void StartSwapping(const std::string& a, const std::string& b) {
    swapper = std::thread([this, a = Host(a).string(), b = Host(b).string()] {
      while (!stop.load(std::memory_order_relaxed)) {
        renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        ++swaps;
      }
    });
    // Whatever waits in an open of the FIFO is let go at once: the FIFO is
    // opened for both reading and writing, which never waits, again and again.
    // So an open that waits on the FIFO shows as an open of something that is
    // no file, instead of holding the test for ever.
    releaser = std::thread([this, fifo = Host("KEEP-PIPE").string()] {
      while (!stop.load(std::memory_order_relaxed)) {
        const int both = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (both >= 0) ::close(both);
      }
    });
  }
  void StopSwapping() {
    stop = true;
    swapper.join();
    releaser.join();
  }

  TemporaryDirectory outside;
  std::thread swapper;
  std::thread releaser;
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
};

struct SwapCase {
  const char* what;
  const char* name;  // the DOS name opened
  const char* a;     // the host names swapped
  const char* b;
};

TEST_F(DriveEscape, NoOpenDuringASwapReachesAnythingButTheDrivesFile) {
  const SwapCase cases[] = {
      {"a directory in the drive and a link out", "C:\\MENUS\\MAIN.MNU", "MENUS", "SWAP"},
      {"the drive's own directory and a link out", "D:\\MAIN.MNU", "DRIVE", "DRIVE-SWAP"},
      {"the file and a FIFO", "C:\\MENUS\\MAIN.MNU", "MENUS/MAIN.MNU", "MENUS/PIPE"},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.what);
    stop = false;
    swaps = 0;
    const auto kindBefore = std::filesystem::symlink_status(Host(c.a)).type();
    StartSwapping(c.a, c.b);
    int opened = 0;
    int elsewhere = 0;  // opens that read something other than the drive's file
    for (int i = 0; i < 4000; ++i) {
      const std::uint8_t mode = static_cast<std::uint8_t>(i % 3);  // read, write, read and write
      const pc::DosResult open = Dos().Open(c.name, mode);
      if (open.carry) continue;
      ++opened;
      if (mode != 1) {
        std::array<std::uint8_t, 8> bytes{};
        const pc::DosResult read = Dos().Read(open.value, bytes);
        // The first byte may have been written by an earlier open.
        if (read.carry || read.value != 8 || std::string(bytes.begin() + 1, bytes.end()) != "nside..") ++elsewhere;
      }
      if (mode != 0) {
        const std::array<std::uint8_t, 1> mark = {'w'};
        Dos().Seek(open.value, 0, 0);
        if (Dos().Write(open.value, mark).carry) ++elsewhere;
      }
      Dos().Close(open.value);
    }
    StopSwapping();
    // The names as they were, for the next case.
    if (std::filesystem::symlink_status(Host(c.a)).type() != kindBefore) {
      renameat2(AT_FDCWD, Host(c.a).c_str(), AT_FDCWD, Host(c.b).c_str(), RENAME_EXCHANGE);
    }
    EXPECT_EQ(elsewhere, 0) << "of " << opened << " opens, " << swaps << " swaps";
    EXPECT_GT(opened, 0) << "no open succeeded at all: the test shows nothing";
    EXPECT_EQ(ReadHostFile(outside.Path() / "MAIN.MNU"), "OUTSIDE!");
  }
}

TEST_F(DriveEscape, TheDrivesOwnDirectoryMovedAsideAndALinkPutInItsPlaceChangeNothing) {
  WriteHostFile(outside.Path() / "PAPER.ICN", "elsewhere's wallpaper");
  Put("DRIVE/PAPER.ICN", "the drive's wallpaper");
  std::filesystem::rename(Host("DRIVE"), Host("DRIVE.OLD"));
  std::filesystem::create_directory_symlink(outside.Path(), Host("DRIVE"));

  const pc::DosResult open = Dos().Open("D:\\MAIN.MNU", 2);
  ASSERT_FALSE(open.carry);
  std::array<std::uint8_t, 8> bytes{};
  EXPECT_EQ(Dos().Read(open.value, bytes).value, 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inside..");
  const std::array<std::uint8_t, 1> mark = {'W'};
  Dos().Seek(open.value, 0, 0);
  EXPECT_FALSE(Dos().Write(open.value, mark).carry);
  Dos().Close(open.value);
  EXPECT_EQ(ReadHostFile(Host("DRIVE.OLD/MAIN.MNU")), "Wnside..");
  EXPECT_EQ(ReadHostFile(outside.Path() / "MAIN.MNU"), "OUTSIDE!");

  // Find first looks in the drive too: the size is the drive's file's.
  std::array<std::uint8_t, pc::transfer_area::kSize> area{};
  Dos().SetTransferArea(area);
  ASSERT_FALSE(Dos().FindFirst("D:\\PAPER.ICN", 0x27).carry);
  EXPECT_EQ(area[pc::transfer_area::kFileSize], std::string("the drive's wallpaper").size());
  EXPECT_FALSE(Dos().FindFirst("D:\\*.ICN", 0x27).carry);
  EXPECT_EQ(area[pc::transfer_area::kFileSize], std::string("the drive's wallpaper").size());
  EXPECT_EQ(Dos().GetFileAttributes("D:\\PAPER.ICN").value, pc::file_attribute::kArchive);
}

TEST_F(DriveEscape, AFifoOrADeviceIsNoFileToOpen) {
  // Found by name, it opens for nothing and never waits. (The default drive
  // C: is the host's root, so /dev/null lies inside it.)
  pc::Machine hostRoot;
  struct Case {
    pc::Dos* dos;
    const char* name;
  };
  for (const Case& c : {Case{&Dos(), "C:\\MENUS\\PIPE"}, Case{&hostRoot.DosServices(), "C:\\DEV\\NULL"}}) {
    for (std::uint8_t mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      const pc::DosResult open = c.dos->Open(c.name, mode);
      EXPECT_TRUE(open.carry);
      EXPECT_EQ(open.value, err::kFileNotFound);
    }
  }
}

TEST_F(DriveEscape, LinksThatStayInsideTheDriveStillOpen) {
  Put("REAL/DATA.TXT", "real");
  Put("DRIVE/REAL/DATA.TXT", "real");
  std::filesystem::create_directory_symlink("REAL", Host("RELATIVE"));
  std::filesystem::create_directory_symlink(Host("REAL"), Host("ABSOLUTE"));
  std::filesystem::create_symlink("../REAL/DATA.TXT", Host("DRIVE/REAL/UP.TXT"));
  std::filesystem::create_symlink("../../DRIVE/REAL/DATA.TXT", Host("DRIVE/REAL/OUT-AND-IN.TXT"));
  std::filesystem::create_symlink(Host("DRIVE/REAL/DATA.TXT"), Host("DRIVE/ABSOLUTE.TXT"));
  for (const char* name : {"RELATIVE\\DATA.TXT", "ABSOLUTE\\DATA.TXT", "D:\\ABSOLUTE.TXT", "D:\\REAL\\UP.TXT"}) {
    const pc::DosResult open = Dos().Open(name, 2);
    ASSERT_FALSE(open.carry) << name;
    std::array<std::uint8_t, 4> bytes{};
    EXPECT_EQ(Dos().Read(open.value, bytes).value, 4) << name;
    Dos().Close(open.value);
  }
  // Up out of D:'s directory, even to come back in: the link leaves the drive.
  EXPECT_TRUE(Dos().Open("D:\\REAL\\OUT-AND-IN.TXT", 0).carry);
}

// The whole shell on a drive whose directory is moved aside and replaced by a
// link to another menu's directory after start-up: the next page is the
// drive's menu's, and Random Paper writes the drive's PAPER.ICN.
TEST(DriveSwappedDuringARun, TheShellGoesOnWithTheDirectoryItStartedIn) {
  ShellRig rig;
  const std::filesystem::path drive = rig.directory.File("DRIVE");
  const std::filesystem::path moved = rig.directory.File("DRIVE.OLD");
  const std::filesystem::path elsewhere = rig.directory.File("ELSEWHERE");
  std::filesystem::create_directories(drive);
  std::filesystem::create_directories(elsewhere);
  WriteNumberedMenu(drive / "MAIN.MNU", 70);
  WriteMenuFile(elsewhere / "MAIN.MNU", NumberedRecords(70, 100));
  WriteWallpaperFile(drive / "PAPER.ICN", 3, "2   ");
  WriteWallpaperFile(elsewhere / "PAPER.ICN", 3, "3   ");
  const std::vector<std::uint8_t> elsewhereMenu = ReadBytes(elsewhere / "MAIN.MNU");
  const std::vector<std::uint8_t> elsewherePaper = ReadBytes(elsewhere / "PAPER.ICN");
  rig.machine.drives = {pc::DriveMapping{'C', drive.string()}};
  // Each run swaps the directory once the desktop is up, and puts it back after.
  bool swapped = false;
  rig.onIdle = [&](pc::Machine& machine) {
    if (swapped || machine.VideoModeNumber() != 0x12) return;
    std::filesystem::rename(drive, moved);
    std::filesystem::create_directory_symlink(elsewhere, drive);
    swapped = true;
  };
  const auto runSwapped = [&](const std::string& steps) {
    swapped = false;
    rig.Run("C:\\MAIN", "key Enter\nwait 2t\n" + steps);
    EXPECT_TRUE(swapped);
    if (!swapped) return;
    std::filesystem::remove(drive);
    std::filesystem::rename(moved, drive);
  };

  runSwapped("key PgDn\n");
  EXPECT_EQ(rig.State().page.currentPage, 2);
  EXPECT_EQ(std::string(rig.State().page.slotTargets[0].data(), 5), NumberedTarget(57));

  runSwapped("key Alt+R\n");
  const std::vector<std::uint8_t> paper = ReadBytes(drive / "PAPER.ICN");
  EXPECT_EQ(std::string(paper.begin() + 551, paper.begin() + 555), "    ");
  EXPECT_EQ(ReadBytes(elsewhere / "PAPER.ICN"), elsewherePaper);
  EXPECT_EQ(ReadBytes(elsewhere / "MAIN.MNU"), elsewhereMenu);
}

}  // namespace
}  // namespace kestran::testing
