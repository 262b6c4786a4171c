// The one open beneath a drive's root, both ways it is made (openat2, and the
// walk one component at a time that a host without openat2 takes): links are
// followed while they stay inside the drive, nothing leads out, ".." stops at
// the root, and no open waits on a FIFO.
#include "pc/dos_beneath.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "dos/dos_fixture.h"

namespace kestran::testing {
namespace {

namespace fs = std::filesystem;
using pc::dos_host::HostRoot;

class OpenBeneathTest : public ::testing::Test {
 protected:
  OpenBeneathTest() {
    WriteHostFile(drive_.Path() / "A/FILE.TXT", "file");
    WriteHostFile(drive_.Path() / "TOP.TXT", "top");
    WriteHostFile(outside_.Path() / "SECRET.TXT", "secret");
    fs::create_directory_symlink("A", drive_.Path() / "REL");
    fs::create_directory_symlink(Root() / "A", drive_.Path() / "ABS");
    fs::create_symlink("../TOP.TXT", drive_.Path() / "A/UP.TXT");
    fs::create_symlink("../../TOP.TXT", drive_.Path() / "A/TWO-UP.TXT");
    fs::create_directory_symlink(outside_.Path(), drive_.Path() / "OUT");
    fs::create_directory_symlink(fs::relative(outside_.Path(), Root()), drive_.Path() / "OUT-REL");
    fs::create_symlink("LOOP", drive_.Path() / "LOOP");
    EXPECT_EQ(::mkfifo((drive_.Path() / "PIPE").c_str(), 0644), 0);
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
  const Case cases[] = {
      {"A/FILE.TXT", O_RDONLY, "file"},
      {"REL/FILE.TXT", O_RDONLY, "file"},      // a relative link inside
      {"ABS/FILE.TXT", O_RDONLY, "file"},      // an absolute link to a place under the root's path
      {"A/UP.TXT", O_RDONLY, "top"},           // up, and still inside
      {"A/../TOP.TXT", O_RDONLY, "top"},
      {"A/TWO-UP.TXT", O_RDONLY, Errno(EXDEV)},  // above the root
      {"../TOP.TXT", O_RDONLY, Errno(EXDEV)},
      {"OUT/SECRET.TXT", O_RDONLY, Errno(EXDEV)},
      {"OUT-REL/SECRET.TXT", O_RDONLY, Errno(EXDEV)},
      {"LOOP", O_RDONLY, Errno(ELOOP)},
      {"MISSING", O_RDONLY, Errno(ENOENT)},
      {"TOP.TXT/X", O_RDONLY, Errno(ENOTDIR)},
      {"PIPE", O_WRONLY, Errno(ENXIO)},     // a FIFO nobody reads: no wait
      {"PIPE", O_RDONLY, ""},               // nobody writes: opened at once, at its end
      {"A/FILE.TXT", O_WRONLY, "opened, read errno " + std::to_string(EBADF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(Outcome(pc::dos_host::OpenBeneath(root_, c.relative, c.flags)), c.outcome);
    EXPECT_EQ(Outcome(pc::dos_host::OpenBeneathByWalking(root_, c.relative, c.flags)), c.outcome);
  }
}

TEST_F(OpenBeneathTest, TheRootItselfAndNoWaitLeftOnTheDescriptor) {
  for (const auto open : {pc::dos_host::OpenBeneath, pc::dos_host::OpenBeneathByWalking}) {
    const int directory = open(root_, "", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    struct stat info {};
    EXPECT_EQ(::fstat(directory, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ::close(directory);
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

TEST_F(OpenBeneathTest, ARootThatCouldNotBeOpenedOpensNothing) {
  const HostRoot missing = HostRoot::Open(Root() / "NO-SUCH-DIRECTORY");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_LT(pc::dos_host::OpenBeneath(missing, "A/FILE.TXT", O_RDONLY), 0);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace kestran::testing
