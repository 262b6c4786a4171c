// Opening beneath a drive's root one component at a time (the web's way, where
// there is no openat2): the file opens, and every link, "..", "." or empty
// part on the way is refused for its reason, whatever the link points at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "fixtures/temporary_directory.h"
#include "pc/open_beneath.h"

namespace kestran {
namespace {

namespace fs = std::filesystem;

class OpenByComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "MENUS" / "DEEP");
    fs::create_directories(outside / "SECRET");
    directory.Write("drive/MAIN.MNU", "main");
    directory.Write("drive/MENUS/DEEP/SUB.MNU", "sub");
    directory.Write("outside/SECRET/KEY", "key");
    fs::create_symlink(outside / "SECRET" / "KEY", root / "LINK.MNU");          // a file out of the drive
    fs::create_symlink(root / "MAIN.MNU", root / "INSIDE.MNU");                 // a file in it
    fs::create_directory_symlink(outside / "SECRET", root / "OUT");             // a directory out of it
    fs::create_directory_symlink(root / "MENUS", root / "ALIAS");               // a directory in it
    rootDescriptor = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(rootDescriptor, 0);
  }
  void TearDown() override { ::close(rootDescriptor); }

  // What opening `relative` gives: the file's text, or the errno.
  std::string Open(const std::string& relative) {
    errno = 0;
    const int descriptor = pc::dos_host::OpenByComponentsBeneath(rootDescriptor, relative, O_RDONLY);
    if (descriptor < 0) return "errno " + std::to_string(errno);
    char text[16] = {};
    const ssize_t got = ::read(descriptor, text, sizeof text - 1);
    ::close(descriptor);
    return got < 0 ? "unreadable" : std::string(text, static_cast<std::size_t>(got));
  }

  testing::TemporaryDirectory directory;
  fs::path root = directory / "drive";
  fs::path outside = directory / "outside";
  int rootDescriptor = -1;

};

TEST_F(OpenByComponents, OpensFilesBeneathTheRootAndRefusesEveryLinkDotAndEmptyPart) {
  struct Case {
    const char* relative;
    std::string expected;
  };
  const Case cases[] = {
      {"MAIN.MNU", "main"},
      {"MENUS/DEEP/SUB.MNU", "sub"},
      {"LINK.MNU", "errno " + std::to_string(ELOOP)},           // the last part a link out of the drive
      {"INSIDE.MNU", "errno " + std::to_string(ELOOP)},         // a link even when it stays inside
      {"OUT/KEY", "errno " + std::to_string(ELOOP)},            // a directory on the way a link
      {"ALIAS/DEEP/SUB.MNU", "errno " + std::to_string(ELOOP)},
      {"../outside/SECRET/KEY", "errno " + std::to_string(EXDEV)},
      {"MENUS/../MAIN.MNU", "errno " + std::to_string(EXDEV)},
      {"./MAIN.MNU", "errno " + std::to_string(EXDEV)},
      {"MENUS//DEEP/SUB.MNU", "errno " + std::to_string(EXDEV)},
      {"MAIN.MNU/MORE", "errno " + std::to_string(ENOTDIR)},
      {"NONE.MNU", "errno " + std::to_string(ENOENT)},
      {"", "errno " + std::to_string(EISDIR)},
  };
  for (const Case& c : cases) EXPECT_EQ(Open(c.relative), c.expected) << c.relative;
}

TEST_F(OpenByComponents, LeavesTheRootOpenAndNoOtherDescriptorBehind) {
  const int probe = ::dup(0);
  ASSERT_GE(probe, 0);
  ::close(probe);
  for (const char* relative : {"MENUS/DEEP/SUB.MNU", "OUT/KEY", "MENUS/DEEP/NONE", "MENUS/../MAIN.MNU"}) {
    (void)Open(relative);
  }
  // The lowest free descriptor is the same: every directory opened on the way was closed.
  const int after = ::dup(0);
  EXPECT_EQ(after, probe);
  ::close(after);
  struct stat info {};
  EXPECT_EQ(::fstat(rootDescriptor, &info), 0);
}

}  // namespace
}  // namespace kestran
