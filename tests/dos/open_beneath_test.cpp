// The one open beneath a drive's root, both ways it is made (openat2, and the
// walk one component at a time that a host without openat2 takes): links are
// followed while they stay inside the drive, nothing leads out, ".." stops at
// the root, no open waits on a FIFO, no descriptor of the walk is left
// behind, and a walk during swaps of a name for a link out of the drive never
// opens anything but the drive's own entry. The web's compiler builds it too
// (tests/web_fs), for the walk on the page's own file system, which has no
// FIFOs and no second thread to swap names.
#include "pc/dos_beneath.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos_fixture.h"

namespace kestran::testing {
namespace {

namespace fs = std::filesystem;
using pc::dos_host::HostRoot;

#ifdef __EMSCRIPTEN__
constexpr bool kHostHasFifos = false;
#else
constexpr bool kHostHasFifos = true;
#endif

class OpenBeneathTest : public ::testing::Test {
 protected:
  OpenBeneathTest() {
    WriteHostFile(drive_.Path() / "A/FILE.TXT", "file");
    WriteHostFile(drive_.Path() / "A/B/DEEP.TXT", "deep");
    WriteHostFile(drive_.Path() / "TOP.TXT", "top");
    WriteHostFile(outside_.Path() / "SECRET.TXT", "secret");
    fs::create_directory_symlink("A", drive_.Path() / "REL");
    fs::create_directory_symlink(Root() / "A", drive_.Path() / "ABS");
    fs::create_symlink("../TOP.TXT", drive_.Path() / "A/UP.TXT");
    fs::create_symlink("../../TOP.TXT", drive_.Path() / "A/TWO-UP.TXT");
    fs::create_symlink(Root() / "TOP.TXT", drive_.Path() / "ABS.TXT");
    fs::create_directory_symlink(outside_.Path(), drive_.Path() / "OUT");
    fs::create_symlink(outside_.Path() / "SECRET.TXT", drive_.Path() / "OUT.TXT");
    fs::create_directory_symlink(fs::relative(outside_.Path(), Root()), drive_.Path() / "OUT-REL");
    fs::create_symlink("LOOP", drive_.Path() / "LOOP");
    if (kHostHasFifos) {
      EXPECT_EQ(::mkfifo((drive_.Path() / "PIPE").c_str(), 0644), 0);
    }
    root_ = HostRoot::Open(Root());
  }
  fs::path Root() const { return fs::canonical(drive_.Path()); }

  TemporaryDirectory drive_;
  TemporaryDirectory outside_;
  HostRoot root_;
};

// What an open came to: the file's first bytes, or the errno.
std::string Outcome(int descriptor) {
  if (descriptor < 0) return "errno " + std::to_string(errno);
  char bytes[16] = {};
  const ssize_t got = ::read(descriptor, bytes, sizeof bytes - 1);
  ::close(descriptor);
  return got < 0 ? "opened, read errno " + std::to_string(errno) : std::string(bytes, static_cast<std::size_t>(got));
}

std::string Errno(int error) { return "errno " + std::to_string(error); }

TEST_F(OpenBeneathTest, BothWaysFollowTheLinksInsideTheDriveAndNoOther) {
  struct Case {
    const char* relative;
    int flags;
    std::string outcome;
  };
  std::vector<Case> cases = {
      {"A/FILE.TXT", O_RDONLY, "file"},
      {"A/B/DEEP.TXT", O_RDONLY, "deep"},
      {"./A//FILE.TXT", O_RDONLY, "file"},    // "." and empty parts are no step
      {"REL/FILE.TXT", O_RDONLY, "file"},      // a relative link inside
      {"ABS/FILE.TXT", O_RDONLY, "file"},      // an absolute link to a place under the root's path
      {"ABS.TXT", O_RDONLY, "top"},            // the last part such a link
      {"A/UP.TXT", O_RDONLY, "top"},           // up, and still inside
      {"A/../TOP.TXT", O_RDONLY, "top"},
      {"A/TWO-UP.TXT", O_RDONLY, Errno(EXDEV)},  // above the root
      {"../TOP.TXT", O_RDONLY, Errno(EXDEV)},
      {"OUT/SECRET.TXT", O_RDONLY, Errno(EXDEV)},
      {"OUT.TXT", O_RDONLY, Errno(EXDEV)},     // the last part a link out
      {"OUT-REL/SECRET.TXT", O_RDONLY, Errno(EXDEV)},
      {"LOOP", O_RDONLY, Errno(ELOOP)},
      {"MISSING", O_RDONLY, Errno(ENOENT)},
      {"TOP.TXT/X", O_RDONLY, Errno(ENOTDIR)},
      {"TOP.TXT/", O_RDONLY, Errno(ENOTDIR)},
      {"TOP.TXT/.", O_RDONLY, Errno(ENOTDIR)},
      {"A/FILE.TXT", O_WRONLY, "opened, read errno " + std::to_string(EBADF)},
  };
  if (kHostHasFifos) {
    cases.push_back({"PIPE", O_WRONLY, Errno(ENXIO)});  // a FIFO nobody reads: no wait
    cases.push_back({"PIPE", O_RDONLY, ""});            // nobody writes: opened at once, at its end
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(Outcome(pc::dos_host::OpenBeneath(root_, c.relative, c.flags)), c.outcome);
    EXPECT_EQ(Outcome(pc::dos_host::OpenBeneathByWalking(root_, c.relative, c.flags)), c.outcome);
  }
}

TEST_F(OpenBeneathTest, TheRootItselfAndAnEntryOnlyLookedAt) {
  for (const auto open : {pc::dos_host::OpenBeneath, pc::dos_host::OpenBeneathByWalking}) {
    const int directory = open(root_, "", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    struct stat info {};
    EXPECT_EQ(::fstat(directory, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ::close(directory);
    // O_PATH (for reading where there is none) through a link inside: the file it names.
    const int looked = open(root_, "ABS.TXT", O_PATH);
    ASSERT_GE(looked, 0);
    EXPECT_EQ(::fstat(looked, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 3);
    ::close(looked);
  }
}

TEST_F(OpenBeneathTest, NoWaitLeftOnTheDescriptor) {
  if (!kHostHasFifos) GTEST_SKIP() << "no FIFOs on this host";
  for (const auto open : {pc::dos_host::OpenBeneath, pc::dos_host::OpenBeneathByWalking}) {
    // Made with O_NONBLOCK, handed back without it unless asked for.
    const int pipe = open(root_, "PIPE", O_RDONLY);
    ASSERT_GE(pipe, 0);
    EXPECT_EQ(::fcntl(pipe, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(pipe, F_GETFD) & FD_CLOEXEC, 0);
    ::close(pipe);
    const int asked = open(root_, "PIPE", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(asked, 0);
    EXPECT_NE(::fcntl(asked, F_GETFL) & O_NONBLOCK, 0);
    ::close(asked);
  }
}

TEST_F(OpenBeneathTest, EveryDirectoryTheWalkOpenedIsClosedAgain) {
  const int probe = ::dup(0);
  ASSERT_GE(probe, 0);
  ::close(probe);
  for (const auto open : {pc::dos_host::OpenBeneath, pc::dos_host::OpenBeneathByWalking}) {
    for (const char* relative : {"A/B/DEEP.TXT", "ABS/B/DEEP.TXT", "A/B/MISSING", "A/B/../../OUT/SECRET.TXT",
                                 "A/TWO-UP.TXT", "ABS/B/../../LOOP", "A/B/DEEP.TXT/X"}) {
      SCOPED_TRACE(relative);
      const int descriptor = open(root_, relative, O_RDONLY);
      if (descriptor >= 0) ::close(descriptor);
      // The lowest free descriptor is the same: nothing opened on the way was kept.
      const int after = ::dup(0);
      EXPECT_EQ(after, probe);
      ::close(after);
    }
  }
}

#ifndef __EMSCRIPTEN__
// The walk looks at each part before it opens it: a name swapped for a link
// out of the drive between the two (renameat2 with RENAME_EXCHANGE, in a loop
// on another thread) must fail the open, never lead it out.
TEST_F(OpenBeneathTest, AWalkDuringSwapsOfANameAndALinkOutOpensOnlyTheDrivesEntry) {
  struct SwapCase {
    const char* opened;
    const char* swapped;  // swapped with OUT, the link out of the drive
    int flags;
  };
  const SwapCase cases[] = {
      {"A/FILE.TXT", "A", O_RDONLY},
      {"A/FILE.TXT", "A", O_PATH},
      {"TOP.TXT", "TOP.TXT", O_RDONLY},
      {"TOP.TXT", "TOP.TXT", O_PATH},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(std::string(c.opened) + (c.flags == O_PATH ? " (O_PATH)" : ""));
    struct stat own {};
    ASSERT_EQ(::stat((Root() / c.opened).c_str(), &own), 0);
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    const std::string a = (Root() / c.swapped).string();
    const std::string b = (Root() / "OUT").string();
    std::thread swapper([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        ++swaps;
      }
    });
    int opened = 0;
    int elsewhere = 0;
    for (int i = 0; i < 3000; ++i) {
      const int descriptor = pc::dos_host::OpenBeneathByWalking(root_, c.opened, c.flags);
      if (descriptor < 0) continue;
      ++opened;
      struct stat info {};
      if (::fstat(descriptor, &info) != 0 || info.st_dev != own.st_dev || info.st_ino != own.st_ino) ++elsewhere;
      ::close(descriptor);
    }
    stop = true;
    swapper.join();
    if (fs::is_symlink(Root() / c.swapped)) renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    EXPECT_EQ(elsewhere, 0) << "of " << opened << " opens, " << swaps << " swaps";
    EXPECT_GT(opened, 0) << "no open succeeded at all: the test shows nothing";
  }
}
#endif

TEST_F(OpenBeneathTest, ARootThatCouldNotBeOpenedOpensNothing) {
  const HostRoot missing = HostRoot::Open(Root() / "NO-SUCH-DIRECTORY");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_LT(pc::dos_host::OpenBeneath(missing, "A/FILE.TXT", O_RDONLY), 0);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace kestran::testing
