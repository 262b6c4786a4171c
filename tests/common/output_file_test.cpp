// Output files the hosts and kestran-menu write, at names that are no plain
// files: a name that leads through the process's descriptor links (as
// /dev/stdout does) is written in place, the links left as they are, and a
// descriptor adopted is written but left open.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/temporary_directory.h"
#include "hosts/common/output_file.h"

namespace kestran::testing {
namespace {

namespace fs = std::filesystem;

class DescriptorOfAFile {
 public:
  explicit DescriptorOfAFile(const fs::path& path)
      : descriptor_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~DescriptorOfAFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

TEST(OutputFileTest, ANameThroughADescriptorLinkIsWrittenInPlaceAndTheLinksStay) {
  TemporaryDirectory directory;
  // "standard output" as a file of ours, named through a link of ours that
  // leads to its descriptor link, as /dev/stdout leads to /proc/self/fd/1.
  std::ofstream(directory.File("captured")) << "older and longer contents";
  const DescriptorOfAFile captured(directory.File("captured"));
  ASSERT_GE(captured.Get(), 0);
  const fs::path descriptorLink = "/proc/self/fd/" + std::to_string(captured.Get());
  fs::create_symlink(descriptorLink, directory.File("stdout"));

  common::OutputFile output;
  ASSERT_TRUE(output.Open(directory.File("stdout").string())) << output.Failure();
  EXPECT_TRUE(output.WritesInPlace());
  ASSERT_TRUE(output.Write("new"));
  ASSERT_TRUE(output.Commit()) << output.Failure();

  EXPECT_TRUE(fs::is_symlink(directory.File("stdout")));
  EXPECT_EQ(fs::read_symlink(directory.File("stdout")), descriptorLink);
  EXPECT_EQ(ReadWholeFile(directory.File("captured")), "new");
  int temporaries = 0;
  for (const auto& entry : fs::directory_iterator(directory.Path())) temporaries += entry.path().filename().string()[0] == '.';
  EXPECT_EQ(temporaries, 0);
}

TEST(OutputFileTest, ALinkToAFileIsStillReplacedNotWrittenThrough) {
  TemporaryDirectory directory;
  std::ofstream(directory.File("precious")) << "keep me";
  fs::create_symlink(directory.File("precious"), directory.File("out"));
  common::OutputFile output;
  ASSERT_TRUE(output.Open(directory.File("out").string()));
  EXPECT_FALSE(output.WritesInPlace());
  ASSERT_TRUE(output.Write("new") && output.Commit()) << output.Failure();
  EXPECT_FALSE(fs::is_symlink(directory.File("out")));
  EXPECT_EQ(ReadWholeFile(directory.File("out")), "new");
  EXPECT_EQ(ReadWholeFile(directory.File("precious")), "keep me");
}

TEST(OutputFileTest, AnAdoptedDescriptorIsWrittenInPlaceAndStaysOpen) {
  TemporaryDirectory directory;
  const DescriptorOfAFile captured(directory.File("captured"));
  ASSERT_GE(captured.Get(), 0);
  common::OutputFile output;
  ASSERT_TRUE(output.Adopt(captured.Get(), "standard output"));
  EXPECT_TRUE(output.WritesInPlace());
  ASSERT_TRUE(output.Write("first ") && output.Commit()) << output.Failure();
  ASSERT_EQ(write(captured.Get(), "second", 6), 6) << "the descriptor was closed";
  EXPECT_EQ(ReadWholeFile(directory.File("captured")), "first second");

  common::OutputFile closed;
  EXPECT_FALSE(closed.Adopt(-1, "standard output"));
  EXPECT_NE(closed.Failure().find("standard output: "), std::string::npos) << closed.Failure();
}

}  // namespace
}  // namespace kestran::testing
