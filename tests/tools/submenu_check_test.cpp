// kestran-menu build warns of an icon whose sub-menu Kestran would not find
// where it looks (the main menu's directory, the target's first 14
// characters, no extension added, parts found without regard to case), and
// writes the menu anyway: the sub-menu may be made later. Each case is then
// opened in Kestran itself: where the tool warned, Kestran ends with its
// error; where it did not, Kestran shows the sub-menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "hosts/headless/session.h"
#include "platform/usage.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

namespace fs = std::filesystem;

struct SubmenuCase {
  const char* name;
  const char* target;  // the field's line, the fourth of the description
  std::function<void(const fs::path&)> files;
  const char* warning;  // nullptr: none; else a part of it
};

void PrintTo(const SubmenuCase& c, std::ostream* out) { *out << c.name; }

auto Menu(const char* name, int records = 2) {
  return [name, records](const fs::path& root) {
    fs::create_directories((root / name).parent_path());
    WriteNumberedMenu(root / name, records);
  };
}
auto OfSize(const char* name, std::uintmax_t size) {
  return [name, size](const fs::path& root) { WriteFileOfSize(root / name, size); };
}
void Nothing(const fs::path&) {}

const char* const kMissing = "menu.toml:4: icon 1 (\"Tools\"), submenu: \"TOOLS.MNU\" is not in";

class SubmenuCheckTest : public ::testing::TestWithParam<SubmenuCase> {};

TEST_P(SubmenuCheckTest, WarnsExactlyWhereKestranWouldEnd) {
  const SubmenuCase& c = GetParam();
  TemporaryDirectory directory;
  ASSERT_EQ(menu::WriteIndexedPng(directory.File("icon.png").string(), 32, 32, std::vector<std::uint8_t>(1024, 3)), "");
  c.files(directory.Path());
  WriteText(directory.File("menu.toml"),
            std::string("[[icon]]\nicon = \"icon.png\"\nlabel = \"Tools\"\n") + c.target + "\n");
  const ProgramOutcome built = RunTool(directory.Path(), {"build", "menu.toml", "-o", "MAIN.MNU"});
  ASSERT_EQ(built.exitCode, 0) << built.errors;
  EXPECT_TRUE(fs::is_regular_file(directory.File("MAIN.MNU")));
  if (c.warning == nullptr) {
    EXPECT_EQ(built.errors.find("where Kestran looks"), std::string::npos) << built.errors;
  } else {
    EXPECT_NE(built.errors.find(c.warning), std::string::npos) << built.errors;
    EXPECT_NE(built.errors.find("Kestran ends when this icon is opened"), std::string::npos) << built.errors;
  }

  // Enter past the notice, Enter on the icon: Kestran either ends with its
  // message about the file, or shows the sub-menu and waits for more input.
  headless::Session session({.tape = "key Enter\nkey Enter\n"});
  ASSERT_TRUE(session.Machine().DosServices().MapDrive('C', directory.Path().string()));
  const common::RunResult result = session.Run("C:\\MAIN");
  EXPECT_EQ(!result.tapeRanOut, c.warning != nullptr) << "Kestran's menu path: " << session.State().menuPath;
  EXPECT_EQ(result.exitCode, c.warning != nullptr ? kFatalExitCode : common::kTapeRanOutExitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SubmenuCheckTest,
    ::testing::Values(
        SubmenuCase{"Present", "submenu = \"TOOLS.MNU\"", Menu("TOOLS.MNU"), nullptr},
        SubmenuCase{"Missing", "submenu = \"TOOLS.MNU\"", Nothing, kMissing},
        SubmenuCase{"InLowerCase", "submenu = \"TOOLS.MNU\"", Menu("tools.mnu"), nullptr},
        SubmenuCase{"InMixedCase", "submenu = \"TOOLS.MNU\"", Menu("Tools.Mnu"), nullptr},
        SubmenuCase{"WithASpareByte", "submenu = \"TOOLS.MNU\"", OfSize("TOOLS.MNU", 556), nullptr},
        SubmenuCase{"Empty", "submenu = \"TOOLS.MNU\"", OfSize("TOOLS.MNU", 0), "\"TOOLS.MNU\" in the current directory is empty"},
        SubmenuCase{"NoWholeRecords", "submenu = \"TOOLS.MNU\"", OfSize("TOOLS.MNU", 557), "is no menu file (557 bytes"},
        SubmenuCase{"ADirectory", "submenu = \"TOOLS.MNU\"",
                    [](const fs::path& root) { fs::create_directory(root / "TOOLS.MNU"); }, "is a directory"},
        SubmenuCase{"InASubdirectory", "submenu = \"SUB\\\\TOOLS.MNU\"", Menu("sub/tools.mnu"), nullptr},
        SubmenuCase{"InASubdirectoryBySlash", "submenu = \"SUB/TOOLS.MNU\"", Menu("Sub/TOOLS.MNU"), nullptr},
        SubmenuCase{"SubdirectoryMissing", "submenu = \"SUB\\\\TOOLS.MNU\"", Menu("TOOLS.MNU"), "\"SUB\\TOOLS.MNU\" is not in"},
        // Kestran opens the first 14 of 15 characters: SUBS\TOOLS.MNU.
        SubmenuCase{"FifteenCharactersFound", "submenu = \"SUBS\\\\TOOLS.MNUX\"", Menu("subs/TOOLS.MNU"), nullptr},
        SubmenuCase{"FifteenCharactersNotFound", "submenu = \"SUBS\\\\TOOLS.MNUX\"", Menu("subs/TOOLS.MNUX"),
                    "\"SUBS\\TOOLS.MNU\" is not in"},
        // Hex of "TOOLS.MNU" and six blanks.
        SubmenuCase{"RawTargetMissing", "target_raw = \"544f4f4c532e4d4e55202020202020\"", Nothing,
                    "menu.toml:4: icon 1 (\"Tools\"), target_raw: \"TOOLS.MNU\" is not in"},
        SubmenuCase{"TargetMissing", "target = \"TOOLS.MNU\"", Nothing, "target: \"TOOLS.MNU\" is not in"}),
    [](const ::testing::TestParamInfo<SubmenuCase>& param) { return std::string(param.param.name); });

TEST(SubmenuCheckTest, TheMainMenusDirectoryCanBeNamedForAMenuBuiltElsewhere) {
  // sub/TOOLS.MNU names its sibling as Kestran sees it from the main menu's
  // directory: SUB\OTHER.MNU.
  TemporaryDirectory directory;
  ASSERT_EQ(menu::WriteIndexedPng(directory.File("icon.png").string(), 32, 32, std::vector<std::uint8_t>(1024, 3)), "");
  Menu("sub/OTHER.MNU")(directory.Path());
  WriteText(directory.File("tools.toml"), "[[icon]]\nicon = \"icon.png\"\nsubmenu = \"SUB\\\\OTHER.MNU\"\n");
  const ProgramOutcome beside = RunTool(directory.Path(), {"build", "tools.toml", "-o", "sub/TOOLS.MNU"});
  EXPECT_EQ(beside.exitCode, 0) << beside.errors;
  EXPECT_NE(beside.errors.find("\"SUB\\OTHER.MNU\" is not in sub,"), std::string::npos) << beside.errors;
  const ProgramOutcome named =
      RunTool(directory.Path(), {"build", "tools.toml", "-o", "sub/TOOLS.MNU", "--menu-directory", "."});
  EXPECT_EQ(named.exitCode, 0) << named.errors;
  EXPECT_EQ(named.errors.find("where Kestran looks"), std::string::npos) << named.errors;
}

}  // namespace
}  // namespace kestran::testing
