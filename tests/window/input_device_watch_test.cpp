// When the window host may start SDL's joysticks: at once where an input
// device is there (or nothing can say when one comes), else at the first
// look after one appears in the device directory's input folder.
#include "hosts/sdl/input_device_watch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestran::sdl {
namespace {

namespace fs = std::filesystem;

enum class Change {
  MakeFolder,          // the input folder appears, empty
  AddNode,             // a device node appears in it
  MakeFolderWithNode,  // the folder and its first node between two looks
};

struct Step {
  Change change;
  bool mayBeThere;  // after the next look
};

struct WatchCase {
  const char* name;
  bool deviceDirectory;  // false: the device directory itself is missing
  bool inputFolder;
  bool nodeAtStart;
  bool inotifyFails;
  bool mayBeThereAtStart;
  std::vector<Step> steps;
};

int FailingInotify() { return -1; }

class InputDeviceWatchTest : public testing::TestWithParam<WatchCase> {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "devices-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    devices_ = root_ / "dev";
  }
  void TearDown() override { fs::remove_all(root_); }

  void AddNode(const char* name) const { std::ofstream(devices_ / "input" / name).put('\0'); }

  fs::path root_;
  fs::path devices_;
};

TEST_P(InputDeviceWatchTest, MayBeThereFromTheFirstLookAfterAnInputDeviceAppears) {
  const WatchCase& c = GetParam();
  if (c.deviceDirectory) fs::create_directory(devices_);
  if (c.inputFolder) fs::create_directory(devices_ / "input");
  if (c.nodeAtStart) AddNode("event0");

  InputDeviceWatch watch(devices_.string(), c.inotifyFails ? &FailingInotify : &InputDeviceWatch::OpenSystemInotify);
  EXPECT_EQ(watch.DevicesMayBeThere(), c.mayBeThereAtStart);
  // A watch is open exactly while nothing is there yet.
  EXPECT_EQ(watch.Descriptor() >= 0, !c.mayBeThereAtStart);
  // Nothing changed: a look says the same.
  EXPECT_EQ(watch.DevicesMayBeThere(), c.mayBeThereAtStart);

  int node = 1;
  for (const Step& step : c.steps) {
    switch (step.change) {
      case Change::MakeFolder:
        fs::create_directory(devices_ / "input");
        break;
      case Change::AddNode:
        AddNode(("event" + std::to_string(node++)).c_str());
        break;
      case Change::MakeFolderWithNode:
        fs::create_directory(devices_ / "input");
        AddNode("event0");
        break;
    }
    EXPECT_EQ(watch.DevicesMayBeThere(), step.mayBeThere);
    EXPECT_EQ(watch.Descriptor() >= 0, !step.mayBeThere) << "the watch stays open only while it waits";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputDeviceWatchTest,
    testing::Values(
        WatchCase{"FolderMissingThenMadeThenANode", true, false, false, false, false,
                  {{Change::MakeFolder, false}, {Change::AddNode, true}}},
        WatchCase{"FolderMissingThenMadeWithANodeBeforeTheLook", true, false, false, false, false,
                  {{Change::MakeFolderWithNode, true}}},
        WatchCase{"FolderEmptyThenANode", true, true, false, false, false, {{Change::AddNode, true}}},
        WatchCase{"FolderWithANode", true, true, true, false, true, {}},
        WatchCase{"InotifyFailing", true, true, false, true, true, {}},
        WatchCase{"DeviceDirectoryCannotBeWatched", false, false, false, false, true, {}}),
    [](const testing::TestParamInfo<WatchCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kestran::sdl
