// What kestran-menu sends to a terminal: text (a description, paper dump's
// report) goes; the binary outputs (a menu file, a wallpaper file, a contact
// sheet) are refused on one, since the terminal would obey the control
// codes among their bytes. The commands run in-process with "standard
// output" a pseudo-terminal of the test's own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminal() {
    if (terminal_ >= 0) close(terminal_);
    if (master_ >= 0) close(master_);
  }
  bool Ready() const { return terminal_ >= 0; }
  int Terminal() const { return terminal_; }
  // What has reached the terminal so far.
  std::string Shown() const {
    std::string shown;
    char buffer[4096];
    for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(got));
    return shown;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
};

TEST(TerminalOutputTest, BinaryOutputsAreRefusedOnATerminalAndTextGoes) {
  PseudoTerminal terminal;
  if (!terminal.Ready()) GTEST_SKIP() << "no pseudo-terminal here";
  TemporaryDirectory directory;
  const std::string icon = directory.File("icon.png").string();
  ASSERT_EQ(menu::WriteIndexedPng(icon, 32, 32, std::vector<std::uint8_t>(1024, 4)), "");
  WriteText(directory.File("menu.toml"), "[[icon]]\nicon = \"icon.png\"\ncommand = \"X\"\n");
  WriteNumberedMenu(directory.File("MAIN.MNU"), 2);
  WriteWallpaperFile(directory.File("PAPER.ICN"), 2, "    ");
  std::ostringstream messages;
  menu::Console console{messages, terminal.Terminal()};

  EXPECT_EQ(menu::RunBuild({.description = directory.File("menu.toml").string(), .output = "-"}, console),
            menu::kBadUsage);
  EXPECT_EQ(menu::RunPaperBuild({.tiles = {icon}, .output = "-"}, console), menu::kBadUsage);
  EXPECT_EQ(menu::RunDump({.menu = directory.File("MAIN.MNU").string(),
                           .output = directory.File("menu-again.toml").string(),
                           .icons = directory.File("icons").string(),
                           .sheet = "-"},
                          console),
            menu::kBadUsage);
  EXPECT_EQ(terminal.Shown(), "");
  EXPECT_NE(messages.str().find("standard output is a terminal: a menu file goes to a file"), std::string::npos)
      << messages.str();
  EXPECT_FALSE(std::filesystem::exists(directory.File("menu-again.toml")));

  EXPECT_EQ(menu::RunDump({.menu = directory.File("MAIN.MNU").string(), .icons = directory.File("icons").string()},
                          console),
            menu::kDone)
      << messages.str();
  EXPECT_NE(terminal.Shown().find("# The icons of MAIN.MNU"), std::string::npos);
  EXPECT_EQ(menu::RunPaperDump({.paper = directory.File("PAPER.ICN").string()}, console), menu::kDone);
  EXPECT_NE(terminal.Shown().find("PAPER.ICN: 2 tile(s); no wallpaper fixed"), std::string::npos);
}

}  // namespace
}  // namespace kestran::testing
