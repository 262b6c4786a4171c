// kestran-menu apps over a session made in the test: which entries show,
// in what order, with which names, commands and icons; the categories'
// sub-menus; bad entries warned of; the same bytes from a second run, and
// nothing written when nothing has changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tools/apps_fixture.h"

namespace kestran::testing {
namespace {

using ::testing::HasSubstr;

class AppsTest : public ::testing::Test, public SessionFixture {};

// The lines go in as they are, so the caller ends each with a newline. Entries that are no
// application, or no key file, are written without this helper.
std::string Application(const std::string& lines) { return "[Desktop Entry]\nType=Application\n" + lines; }

TEST_F(AppsTest, ShowsTheEntriesTheSessionShowsSortedWithTheirCommandsAndIcons) {
  Theme();
  const std::string user = UserData();
  // An entry of the same file name in the user's folder wins over the one in this system folder.
  const std::string system = System(1);
  // Shown, with what each rule gives.
  Entry(user, "alpha.desktop", Application("Name=Alpha\nExec=fake-app %U\nIcon=red\nCategories=Utility;\n"));
  // Under LANG=de_DE.UTF-8 the name for plain "de" is taken. The sorting goes by it too:
  // "Bearbeiter" comes second, where "Editor" would have come after "Dee Terminal".
  Entry(user, "editor.desktop", Application("Name=Editor\nName[de]=Bearbeiter\nExec=fake-app %F\nIcon=blue\n"));
  // One match anywhere in the list is enough; Kestran stands second here.
  Entry(user, "only.desktop", Application("Name=Cee Only\nExec=fake-app\nOnlyShowIn=GNOME;Kestran;\nIcon=green\n"));
  // Three rules in one entry: a quoted argument stays one word, %k becomes the entry's own path,
  // and an absolute path serves as an icon without any theme lookup.
  Entry(user, "term.desktop",
        Application("Name=Dee Terminal\nExec=fake-app --title \"Long title\" %k\nTerminal=true\nPath=/srv/work\n"
              "Icon=" + root.File("system1/icons/Test/32x32/apps/red.png").string() + "\n"));
  // Found although it lies in a subfolder of the second system folder; %i becomes "--icon yellow".
  Entry(System(2), "kde/sub.desktop", Application("Name=Eee Sub\nExec=fake-app %i\nIcon=yellow\n"));
  // GTK is no main category, so the fallback icon comes from Utility, the next one named.
  Entry(user, "noicon.desktop", Application("Name=Fff No icon\nExec=fake-app\nCategories=GTK;Utility;\n"));
  Entry(user, "missing.desktop", Application("Name=Ggg Missing icon\nExec=fake-app\nIcon=no-such-icon\nCategories=Game\n"));
  // Shadowed, hidden, not applications, not for this desktop, not installed.
  Entry(system, "alpha.desktop", Application("Name=Shadowed\nExec=fake-app\n"));
  // Hidden in the user's folder also takes away the system's entry of the same file name, written
  // next; otherwise "Gone too" would show.
  Entry(user, "gone.desktop", Application("Name=Gone\nExec=fake-app\nHidden=true\n"));
  Entry(system, "gone.desktop", Application("Name=Gone too\nExec=fake-app\n"));
  Entry(user, "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org/\n");
  Entry(user, "nodisplay.desktop", Application("Name=No display\nExec=fake-app\nNoDisplay=true\n"));
  Entry(user, "kde.desktop", Application("Name=KDE only\nExec=fake-app\nOnlyShowIn=KDE;\n"));
  Entry(user, "notkestran.desktop", Application("Name=Not here\nExec=fake-app\nNotShowIn=Kestran;\n"));
  // TryExec decides by itself: the entry stays out although its Exec can be found.
  Entry(user, "tryexec.desktop", Application("Name=Not installed\nTryExec=no-such-program\nExec=fake-app\n"));
  Entry(user, "program.desktop", Application("Name=No program\nExec=no-such-program\n"));
  // Broken: warned of by name.
  Entry(user, "broken.desktop", "this is no key file\n");
  Entry(user, "badexec.desktop", Application("Name=Bad\nExec=fake-app \"unclosed\n"));
  // The file holds a backslash and an n, which the key file's escapes turn into a real line break
  // inside the argument. A command with a line break in it has no place in a menu.
  Entry(user, "newline.desktop", Application("Name=Two lines\nExec=fake-app \"a\\nb\"\n"));

  const ProgramOutcome outcome = Apps("LANG=de_DE.UTF-8");
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  const std::vector<ShownIcon> icons = Menu("MAIN.MNU");
  // "Ggg Missing icon" loses its last word: "Ggg Missing" has 11 characters, so "Missing" starts
  // the second line, and "Missing icon" with 12 does not fit there either.
  EXPECT_EQ(Labels(icons), (std::vector<std::string>{"Alpha", "Bearbeiter", "Cee Only", "Dee Terminal", "Eee Sub",
                                                     "Fff No icon", "Ggg Missing"}));
  // Asserted, not just expected, because the indexes up to 4 below would otherwise read past the
  // end.
  ASSERT_EQ(icons.size(), 7u);
  EXPECT_EQ(icons[0].command.command, "fake-app");
  EXPECT_EQ(icons[1].command.command, "fake-app");
  // The argument in double quotes comes out in single quotes, still one word for a shell. %U and
  // %F in the entries above vanish, as no files are handed over.
  EXPECT_EQ(icons[3].command.command,
            "fake-app --title 'Long title' " + UserData() + "/applications/term.desktop");
  EXPECT_TRUE(icons[3].command.terminal);
  EXPECT_EQ(icons[3].command.directory, "/srv/work");
  EXPECT_FALSE(icons[0].command.terminal);
  EXPECT_EQ(icons[4].command.command, "fake-app --icon yellow");
  // Icons: the theme's 32x32, its scalable SVG, the XPM in a base folder,
  // a path, hicolor's 48x48 scaled, and the category's icon for none or one
  // not found.
  std::vector<int> colours;
  for (const ShownIcon& icon : icons) colours.push_back(icon.colour);
  EXPECT_EQ(colours, (std::vector<int>{kRed, kBlue, kGreen, kRed, kYellow, kMagenta, kCyan}));
  EXPECT_THAT(outcome.errors, HasSubstr("broken.desktop: not a desktop entry that can be read"));
  EXPECT_THAT(outcome.errors, HasSubstr("badexec.desktop: Exec \"fake-app \"unclosed\" is not valid: a double quote is not closed"));
  EXPECT_THAT(outcome.errors, HasSubstr("missing.desktop: no icon \"no-such-icon\""));
  EXPECT_THAT(outcome.errors, HasSubstr("newline.desktop: its command cannot be kept in a menu"));
  // A shadowed entry is no mistake, so it is passed over without a warning.
  EXPECT_EQ(outcome.errors.find("Shadowed"), std::string::npos);
}

// Eleven entries are the fewest that bring on the sub-menus; the seven of the test before stay in
// MAIN.MNU.
TEST_F(AppsTest, MoreThanTenGoIntoOneSubMenuPerMainCategorySortedByName) {
  Theme();
  const char* names[] = {"Mines", "Chess", "Tetris", "Calculator", "Notes", "Clock", "Banner", "Zebra", "Atlas", "Quiz", "Ruler"};
  // Paired with the names by index. An empty string stands for an entry without a main category,
  // which lands in "Other".
  const char* categories[] = {"Game", "Game", "Game", "Utility", "Utility", "Utility", "", "Office", "", "Education;Game", "Utility"};
  for (int i = 0; i < 11; ++i) {
    App("app" + std::to_string(i) + ".desktop", names[i], std::string("Categories=") + categories[i] + "\n");
  }
  const ProgramOutcome outcome = Apps();
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  // The categories in a fixed order, those holding none left out.
  const std::vector<ShownIcon> main = Menu("MAIN.MNU");
  EXPECT_EQ(Labels(main), (std::vector<std::string>{"Education", "Games", "Office", "Utilities", "Other"}));
  std::vector<std::string> targets;
  for (const ShownIcon& icon : main) targets.push_back(icon.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"EDUCATE.MNU", "GAMES.MNU", "OFFICE.MNU", "UTILITY.MNU", "OTHER.MNU"}));
  // The same cyan and magenta that entries of Game and Utility get when their own icon is missing.
  EXPECT_EQ(main[1].colour, kCyan);
  EXPECT_EQ(main[3].colour, kMagenta);
  // The first main category an entry names is its one.
  EXPECT_EQ(Labels(Menu("GAMES.MNU")), (std::vector<std::string>{"Back", "Chess", "Mines", "Tetris"}));
  // Quiz names "Education;Game" and shows here only; the Games list above does not have it.
  EXPECT_EQ(Labels(Menu("EDUCATE.MNU")), (std::vector<std::string>{"Back", "Quiz"}));
  const std::vector<ShownIcon> utility = Menu("UTILITY.MNU");
  EXPECT_EQ(Labels(utility), (std::vector<std::string>{"Back", "Calculator", "Clock", "Notes", "Ruler"}));
  // "Back" takes slot 0 ahead of the sorting, so a sub-menu's own entries begin at index 1.
  EXPECT_EQ(utility[0].target, "MAIN.MNU");
  EXPECT_EQ(utility[0].colour, kGrey);
  EXPECT_EQ(Labels(Menu("OTHER.MNU")), (std::vector<std::string>{"Back", "Atlas", "Banner"}));
}

TEST_F(AppsTest, LabelsAreTwoLinesOfTenSplitAtABlank) {
  // The label is given as its two lines joined by one blank. "LibreOffice Calc" has a first word
  // of 11 letters, so it is cut after ten and the rest goes on: "LibreOffic", "e Calc". Plain
  // forms may be longer than the letter they replace (ß becomes ss), and a letter without one
  // becomes a question mark.
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {
      {"Text Editor", "Text Editor"},
      {"GNU Image Manipulation Program", "GNU Image Manipulati"},
      {"Spreadsheets", "Spreadshee ts"},
      {"LibreOffice Calc", "LibreOffic e Calc"},
      {"Visual  Studio   Code", "Visual Studio"},
      {"Café Straße", "Cafe Strasse"},
      {"Ελληνικά", "????????"},
  };
  // Seven entries, few enough to stay together in MAIN.MNU.
  for (int i = 0; i < 7; ++i) App("app" + std::to_string(i) + ".desktop", cases[i].name);
  const ProgramOutcome outcome = Apps();
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  std::vector<std::string> labels = Labels(Menu("MAIN.MNU"));
  // Both lists are sorted, since only the labels matter here and not the order of the menu.
  std::sort(labels.begin(), labels.end());
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.label);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(labels, expected);
}

TEST_F(AppsTest, ASecondRunWritesTheSameBytesAndOneWithNothingChangedWritesNothing) {
  Theme();
  // Twelve entries force sub-menus: 0, 3, 6 and 9 go to Games, the other eight to Utilities. Even
  // numbers get the red icon, odd ones the blue.
  for (int i = 0; i < 12; ++i) {
    App("app" + std::to_string(i) + ".desktop", "App " + std::to_string(i),
        std::string("Icon=") + (i % 2 == 0 ? "red" : "blue") + "\nCategories=" + (i % 3 == 0 ? "Game" : "Utility") +
            "\nExec=fake-app --number " + std::to_string(i) + " --and-a-long-tail %U\n");
  }
  ASSERT_EQ(Apps().exitCode, 0);
  // Maps file names to contents, so two snapshots compare equal whatever order the folder is
  // listed in. The tool's .kestran-apps is left out of the comparison.
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Out())) {
      if (entry.path().filename() != ".kestran-apps") files[entry.path().filename().string()] = ReadWholeFile(entry.path());
    }
    return files;
  };
  const auto first = snapshot();
  // These commands are longer than the 15 bytes of a target, so a command file must be there and
  // take part in the comparison.
  EXPECT_TRUE(first.contains("UTILITY.CMD"));
  // Built again from nothing, the cache of converted icons gone too.
  std::filesystem::remove_all(Out());
  std::filesystem::remove_all(Home() + "/.cache");
  ASSERT_EQ(Apps().exitCode, 0);
  EXPECT_EQ(snapshot(), first);

  // Nothing changed: nothing written.
  const auto before = std::filesystem::last_write_time(std::filesystem::path(Out()) / "MAIN.MNU");
  const ProgramOutcome unchanged = Apps("", {"-v"});
  ASSERT_EQ(unchanged.exitCode, 0);
  EXPECT_THAT(unchanged.errors, HasSubstr("nothing has changed"));
  EXPECT_EQ(std::filesystem::last_write_time(std::filesystem::path(Out()) / "MAIN.MNU"), before);

  // A new entry, a new icon in the theme, another language: built again.
  App("new.desktop", "Newcomer", "Categories=Game\n");
  ASSERT_EQ(Apps().exitCode, 0);
  // "Newcomer" sorts after every "App ...", hence the last place.
  EXPECT_EQ(Labels(Menu("GAMES.MNU")).back(), "Newcomer");
  Picture(root.File("system1/icons/Test/32x32/apps/blue.png"), 32, kGreen);
  ASSERT_EQ(Apps().exitCode, 0);
  // Index 0 is "Back" and index 1 is "App 1", an odd number and so a user of the blue icon. Its
  // entry did not change, only the theme's picture did.
  EXPECT_EQ(Menu("UTILITY.MNU")[1].colour, kGreen);
}

TEST_F(AppsTest, BadIconsAndThemesAreWarnedOfAndTheRunGoesOn) {
  Theme("Loop");
  const std::filesystem::path loop = root.File("system1/icons/Loop");
  std::filesystem::create_directories(loop);
  // Closes the circle: Test already inherits Loop, and Loop now inherits Test.
  WriteText(loop / "index.theme", "[Icon Theme]\nName=Loop\nInherits=Test\nDirectories=\n");
  // The eight bytes of a PNG's signature are right and what follows is not, so a look at the
  // signature alone would let the file pass.
  WriteText(root.File("system1/icons/Test/32x32/apps/garbage.png"), "\x89PNG\r\n\x1a\nnot really");
  std::filesystem::create_directories(root.File("pictures"));
  // A 100 MB picture (sparse: it costs no disk).
  {
    std::ofstream big(root.File("pictures/big.png"));
  }
  // 100 << 20 is 104,857,600 bytes, well over the limit of 33,554,432 that the warning names.
  std::filesystem::resize_file(root.File("pictures/big.png"), 100u << 20);
  App("garbage.desktop", "Garbage", "Icon=garbage\nCategories=Utility\n");
  App("big.desktop", "Big", "Icon=" + root.File("pictures/big.png").string() + "\nCategories=Utility\n");
  const ProgramOutcome outcome = Apps();
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_THAT(outcome.errors, HasSubstr("icon theme Test: inherits itself (Test -> Loop -> Test)"));
  EXPECT_THAT(outcome.errors, HasSubstr("garbage.desktop: its icon "));
  EXPECT_THAT(outcome.errors, HasSubstr("big.desktop: its icon "));
  EXPECT_THAT(outcome.errors, HasSubstr("larger than 33,554,432 bytes"));
  const std::vector<ShownIcon> icons = Menu("MAIN.MNU");
  ASSERT_EQ(icons.size(), 2u);
  // Both entries are in Utility, so both fall back to that category's icon.
  EXPECT_EQ(icons[0].colour, kMagenta);
  EXPECT_EQ(icons[1].colour, kMagenta);
}

TEST_F(AppsTest, AnOutputThatCannotBeWrittenLeavesTheFolderAsItWas) {
  Theme();
  App("a.desktop", "A");
  ASSERT_EQ(Apps().exitCode, 0);
  const std::string before = ReadWholeFile(std::filesystem::path(Out()) / "MAIN.MNU");
  App("b.desktop", "B");
  // Without the write bit on the folder no file can be created, replaced or renamed in it, while
  // those present stay readable.
  chmod(Out().c_str(), 0555);
  const ProgramOutcome outcome = Apps();
  // Given back before any check can fail, so the folder can be cleaned up in every case.
  chmod(Out().c_str(), 0755);
  // Root passes over permission bits and may well succeed, so the failure is demanded of other
  // users only.
  if (geteuid() != 0) {
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("nothing written"));
  }
  if (outcome.exitCode != 0) {
    EXPECT_EQ(ReadWholeFile(std::filesystem::path(Out()) / "MAIN.MNU"), before);
  }
}

}  // namespace
}  // namespace kestran::testing
