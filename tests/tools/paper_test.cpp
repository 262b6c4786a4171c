// kestran-menu paper: PAPER.ICN from tiles, with the stored choice at bytes
// 551..554 of record 1, and what paper dump tells about it.
#include <gtest/gtest.h>

#include "hosts/headless/session.h"
#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "support/recording_host.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

// Gives each test a directory of its own with twelve tiles, and keeps their names in the order the
// command line needs.
class PaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tile n is filled with colour n alone, so one pixel read from the screen tells which tile was
    // drawn.
    for (int n = 1; n <= 12; ++n) {
      const std::string name = "tile" + std::to_string(n) + ".png";
      ASSERT_EQ(menu::WriteIndexedPng(directory.File(name).string(), 32, 32,
                                      std::vector<std::uint8_t>(32 * 32, static_cast<std::uint8_t>(n))),
                "");
      tiles.push_back(name);
    }
  }
  // The tiles come first and in order, which makes tile12.png number 12; the options of the test
  // follow.
  std::vector<std::string> Words(std::initializer_list<std::string> extra) {
    std::vector<std::string> words = {"paper", "build"};
    words.insert(words.end(), tiles.begin(), tiles.end());
    words.insert(words.end(), extra);
    return words;
  }
  // A file shorter than one record gives an empty string, which equals neither of the choices the
  // tests expect.
  std::string StoredChoice() {
    const std::vector<std::uint8_t> bytes = ReadBytes(directory.File("PAPER.ICN"));
    return bytes.size() < 555 ? "" : std::string(bytes.begin() + 551, bytes.begin() + 555);
  }
  TemporaryDirectory directory;
  std::vector<std::string> tiles;
};

TEST_F(PaperTest, TheFixedWallpaperIsStoredLeftAlignedAndKestranStartsWithIt) {
  const ProgramOutcome built = RunTool(directory.Path(), Words({"--fixed", "12", "-o", "PAPER.ICN"}));
  ASSERT_EQ(built.exitCode, 0) << built.errors;
  // One record of 555 bytes for each tile, 6660 in all.
  EXPECT_EQ(ReadBytes(directory.File("PAPER.ICN")).size(), 12u * 555u);
  EXPECT_EQ(StoredChoice(), "12  ");

  // One record leaves the later slots without icons, so the wallpaper can be seen there. The menu
  // goes beside PAPER.ICN, in the directory mapped as drive C.
  WriteMenuFile(directory.File("MAIN.MNU"), NumberedRecords(1));
  headless::Session session({.tape = "key Enter\n"});
  session.Machine().DosServices().MapDrive('C', directory.Path().string());
  session.Run("C:\\MAIN");
  // Slot 59's place holds no icon: the wallpaper shows there.
  EXPECT_EQ(PixelAt(session.Machine(), 600, 440), 12);

  const ProgramOutcome dumped = RunTool(directory.Path(), {"paper", "dump", "PAPER.ICN", "--icons", "tiles"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.errors;
  EXPECT_NE(dumped.output.find("12 tile(s); wallpaper 12 fixed"), std::string::npos) << dumped.output;
  EXPECT_TRUE(std::filesystem::exists(directory.File("tiles") / "tile-12.png"));
}

// The field is filled with blanks when no choice is made, not with NULs or a zero.
TEST_F(PaperTest, WithoutFixedTheChoiceIsFourBlanks) {
  ASSERT_EQ(RunTool(directory.Path(), Words({"-o", "PAPER.ICN"})).exitCode, 0);
  EXPECT_EQ(StoredChoice(), "    ");
  const ProgramOutcome dumped = RunTool(directory.Path(), {"paper", "dump", "PAPER.ICN"});
  EXPECT_NE(dumped.output.find("no wallpaper fixed"), std::string::npos) << dumped.output;
}

TEST_F(PaperTest, AFixedNumberWithoutItsTileIsRefusedAndNothingWritten) {
  // 0 and 13 lie just outside the tiles 1 to 12, and -1 looks like an option itself.
  for (const char* fixed : {"0", "13", "-1"}) {
    const ProgramOutcome outcome = RunTool(directory.Path(), Words({"--fixed", fixed, "-o", "PAPER.ICN"}));
    EXPECT_EQ(outcome.exitCode, 1) << fixed << outcome.errors;
    // No earlier round leaves a PAPER.ICN, so a file found here was written by the refused build.
    EXPECT_FALSE(std::filesystem::exists(directory.File("PAPER.ICN"))) << fixed;
  }
}

}  // namespace
}  // namespace kestran::testing
