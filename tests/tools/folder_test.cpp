// kestran-menu folder: an icon per matching file, labelled with its name
// without the extension, the picture beside it or its content type's icon,
// sub-folders as sub-menus, and the command with the file's path quoted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/apps_fixture.h"

namespace kestran::testing {
namespace {

using ::testing::HasSubstr;

class FolderTest : public ::testing::Test, public SessionFixture {
 protected:
  void SetUp() override {
    Theme();
    // The theme chosen in GTK's settings, as the user's own.
    std::filesystem::create_directories(Home() + "/.config/gtk-3.0");
    WriteText(Home() + "/.config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Test\n");
    std::filesystem::create_directories(Games() + "/Episodes/Empty");
    WriteText(Games() + "/Doom 2.wad", "IWAD");
    Picture(Games() + "/Doom 2.png", 32, kRed);
    WriteText(Games() + "/It's $HOME; rm -rf ~.wad", "PWAD");
    WriteText(Games() + "/readme.txt", "not a game");
    WriteText(Games() + "/.hidden.wad", "PWAD");
    WriteText(Games() + "/Episodes/Heretic.WAD", "IWAD");
    WriteText(Games() + "/Episodes/Empty/notes.txt", "nothing that matches");
    Picture(Games() + "/Episodes.png", 32, kGreen);
  }
  std::string Games() const { return root.File("games").string(); }
};

TEST_F(FolderTest, MakesAnIconPerMatchingFileWithItsPictureAndSubFoldersAsSubMenus) {
  const ProgramOutcome outcome =
      RunInSession({"folder", Games(), "-o", Out(), "--match", "*.wad", "--match", "*.WAD", "--command", "run-wad --file {} --now"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  const std::vector<ShownIcon> main = Menu("MAIN.MNU");
  ASSERT_EQ(Labels(main), (std::vector<std::string>{"Episodes", "Doom 2", "It's $HOME; rm"}));
  EXPECT_EQ(main[0].target, "DIR0001.MNU");
  EXPECT_EQ(main[0].colour, kGreen);  // the picture named like the folder
  EXPECT_EQ(main[1].colour, kRed);
  EXPECT_EQ(main[2].colour, kCyan);  // its content type's icon (application-x-generic)
  EXPECT_EQ(main[1].command.command, "run-wad --file '" + Games() + "/Doom 2.wad' --now");
  EXPECT_EQ(main[2].command.command, "run-wad --file '" + Games() + "/It'\\''s $HOME; rm -rf ~.wad' --now");
  // A sub-folder with nothing that matches has no menu; a glob is matched
  // with regard to case (*.WAD was given as well).
  const std::vector<ShownIcon> episodes = Menu("DIR0001.MNU");
  EXPECT_EQ(Labels(episodes), (std::vector<std::string>{"Back", "Heretic"}));
  EXPECT_EQ(episodes[0].target, "MAIN.MNU");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Out()) / "DIR0002.MNU"));
}

TEST_F(FolderTest, TheSameBytesTwiceAndClearRefusals) {
  const std::vector<std::string> words = {"folder", Games(), "-o", Out(), "--match", "*.wad", "--command", "play"};
  ASSERT_EQ(RunInSession(words).exitCode, 0);
  const std::string first = ReadWholeFile(std::filesystem::path(Out()) / "MAIN.MNU");
  EXPECT_EQ(Menu("MAIN.MNU")[0].command.command, "play '" + Games() + "/Doom 2.wad'");
  std::filesystem::remove_all(Out());
  ASSERT_EQ(RunInSession(words).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(std::filesystem::path(Out()) / "MAIN.MNU"), first);

  const ProgramOutcome none = RunInSession({"folder", Games(), "-o", root.File("none").string(), "--match", "*.iso", "--command", "x {}"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_THAT(none.errors, HasSubstr("no file there matches; nothing written"));
  EXPECT_FALSE(std::filesystem::exists(root.File("none")));
  // A link back up the tree: the folder is shown once, and the run ends.
  std::filesystem::create_directory_symlink(Games(), Games() + "/Episodes/Loop");
  const ProgramOutcome looped = RunInSession(words);
  EXPECT_EQ(looped.exitCode, 0) << looped.errors;
  EXPECT_THAT(looped.errors, HasSubstr("Loop: lies inside itself (through a link); shown once"));
  const ProgramOutcome missing = RunInSession({"folder", root.File("nowhere").string(), "-o", Out(), "--command", "x {}"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.errors, HasSubstr("not a folder"));
}

}  // namespace
}  // namespace kestran::testing
