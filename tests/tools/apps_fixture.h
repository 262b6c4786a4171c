#pragma once
// A session of the test's own for kestran-menu apps and folder: a home,
// data folders with desktop entries and a small icon theme, fake programs
// on PATH, and the menus a run wrote, read back.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "desktop/menu_commands.h"
#include "fixtures/temporary_directory.h"
#include "tools/kestran_menu/menu_file.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/kestran_menu/record_text.h"
#include "tools/kestran_menu/tile_picture.h"
#include "tools/run_tool.h"

namespace kestran::testing {

// Palette numbers the fixture's icons are drawn in, so that each comes out
// of the conversion as it went in.
inline constexpr int kRed = 12, kBlue = 9, kGreen = 10, kYellow = 14, kMagenta = 13, kCyan = 11, kBrown = 6,
                     kGrey = 7;

// One icon of a menu as the user meets it.
struct ShownIcon {
  std::string label;      // both lines, trimmed, one blank between
  std::string target;     // the record's target, trimmed
  MenuCommand command;    // from the command file, or the target's
  int colour = -1;        // the tile's centre pixel
};

class SessionFixture {
 public:
  SessionFixture() {
    for (const char* folder : {"home/.local/share/applications", "home/.config", "home/.cache", "system1/applications",
                               "system2/applications", "bin", "out"}) {
      std::filesystem::create_directories(root.File(folder));
    }
    Program("fake-app");
  }

  std::string Home() const { return root.File("home").string(); }
  std::string UserData() const { return root.File("home/.local/share").string(); }
  std::string System(int n) const { return root.File("system" + std::to_string(n)).string(); }
  std::string Out() const { return root.File("out").string(); }

  void Program(const std::string& name) {
    const std::string path = root.Write("bin/" + name, "#!/bin/sh\nexit 0\n");
    chmod(path.c_str(), 0755);
  }

  // An entry; `where` is UserData() or System(n).
  void Entry(const std::string& where, const std::string& file, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(where) / "applications" / file;
    std::filesystem::create_directories(path.parent_path());
    WriteText(path, text);
  }
  void App(const std::string& file, const std::string& name, const std::string& more = "") {
    Entry(UserData(), file, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=fake-app\n" + more);
  }

  // A square picture of one palette colour.
  void Picture(const std::filesystem::path& path, int side, int colour) {
    std::filesystem::create_directories(path.parent_path());
    menu::WriteIndexedPng(path.string(), side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side * side),
                                                                               static_cast<std::uint8_t>(colour)));
  }

  // The theme "Test" in system1/icons: a 32x32 folder and a scalable one,
  // inheriting hicolor (in system2) where a 48x48 icon lies.
  void Theme(const std::string& inherits = "hicolor") {
    const std::filesystem::path theme = root.File("system1/icons/Test");
    WriteTheme(theme, "Test", inherits, "32x32/apps,scalable/apps",
               "[32x32/apps]\nSize=32\nType=Fixed\n\n[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    Picture(theme / "32x32/apps/red.png", 32, kRed);
    Picture(theme / "32x32/apps/applications-utilities.png", 32, kMagenta);
    Picture(theme / "32x32/apps/applications-games.png", 32, kCyan);
    Picture(theme / "32x32/apps/go-previous.png", 32, kGrey);
    Picture(theme / "32x32/apps/folder.png", 32, kBrown);
    Picture(theme / "32x32/apps/application-x-generic.png", 32, kCyan);
    std::filesystem::create_directories(theme / "scalable/apps");
    WriteText(theme / "scalable/apps/blue.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'><rect width='48' height='48' "
              "fill='#5555ff'/></svg>");
    // The same name larger in hicolor, which Test is looked in first for.
    const std::filesystem::path hicolor = root.File("system2/icons/hicolor");
    WriteTheme(hicolor, "Hicolor", "", "48x48/apps", "[48x48/apps]\nSize=48\nType=Threshold\n");
    Picture(hicolor / "48x48/apps/yellow.png", 48, kYellow);
    Picture(hicolor / "48x48/apps/red.png", 48, kYellow);
    std::string xpm = "/* XPM */\nstatic char * green_xpm[] = {\n\"16 16 1 1\",\n\". c #55FF55\",\n";
    for (int i = 0; i < 16; ++i) xpm += std::string("\"................\"") + (i < 15 ? ",\n" : "};\n");
    WriteText(root.File("system1/icons/green.xpm"), xpm);
  }

  // kestran-menu with the session's environment and these words.
  ProgramOutcome RunInSession(const std::vector<std::string>& words, const std::string& environment = "") {
    ToolShell shell;
    shell.before = "env -i HOME=" + ShellQuoted(Home()) + " PATH=" + ShellQuoted(root.File("bin").string() + ":/usr/bin:/bin") +
                   " XDG_DATA_HOME=" + ShellQuoted(UserData()) + " XDG_DATA_DIRS=" +
                   ShellQuoted(System(1) + ":" + System(2)) + " XDG_CONFIG_HOME=" + ShellQuoted(Home() + "/.config") +
                   " XDG_CACHE_HOME=" + ShellQuoted(Home() + "/.cache") + " XDG_CURRENT_DESKTOP=Kestran " + environment;
    return RunToolIn(root.Path(), words, shell);
  }
  ProgramOutcome Apps(const std::string& environment = "", std::vector<std::string> more = {}) {
    std::vector<std::string> words = {"apps", "-o", Out(), "--icon-theme", "Test"};
    words.insert(words.end(), more.begin(), more.end());
    return RunInSession(words, environment);
  }

  // The icons of a menu that a run wrote.
  std::vector<ShownIcon> Menu(const std::string& file) const {
    menu::MenuFile menuFile;
    const std::string bytes = ReadWholeFile(std::filesystem::path(Out()) / file);
    if (!menu::ParseMenuFile(bytes, menuFile).empty()) return {};
    std::map<std::uint32_t, MenuCommand> commands;
    const std::filesystem::path commandFile = CommandFileName((std::filesystem::path(Out()) / file).string());
    if (std::filesystem::exists(commandFile)) ParseCommandFile(ReadWholeFile(commandFile), commands);
    std::vector<ShownIcon> icons;
    for (std::size_t r = 0; r < menuFile.records.size(); ++r) {
      const IconRecord& record = menuFile.records[r];
      ShownIcon icon;
      const std::string_view label = menu::FieldText(record.label);
      const std::string line1(menu::TrimRight(label.substr(0, std::min<std::size_t>(10, label.size()))));
      const std::string line2(label.size() > 10 ? menu::TrimRight(label.substr(10)) : std::string_view());
      icon.label = line2.empty() ? line1 : line1 + " " + line2;
      icon.target = std::string(menu::TrimRight(menu::FieldText(record.target)));
      const auto found = commands.find(static_cast<std::uint32_t>(r + 1));
      if (found != commands.end()) icon.command = found->second;
      else icon.command.command = icon.target;
      icon.colour = menu::DecodeTile(record.image)[16 * 32 + 16];
      icons.push_back(icon);
    }
    return icons;
  }

  TemporaryDirectory root;

 private:
  static void WriteTheme(const std::filesystem::path& folder, const std::string& name, const std::string& inherits,
                         const std::string& directories, const std::string& groups) {
    std::filesystem::create_directories(folder);
    WriteText(folder / "index.theme", "[Icon Theme]\nName=" + name + "\nInherits=" + inherits +
                                          "\nDirectories=" + directories + "\n\n" + groups);
  }
};

inline std::vector<std::string> Labels(const std::vector<ShownIcon>& icons) {
  std::vector<std::string> labels;
  for (const ShownIcon& icon : icons) labels.push_back(icon.label);
  return labels;
}

}  // namespace kestran::testing
