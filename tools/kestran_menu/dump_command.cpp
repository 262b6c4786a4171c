// kestran-menu dump: the description of a menu file, its pictures and a
// contact sheet, all written or none.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/console.h"
#include "tools/kestran_menu/contact_sheet.h"
#include "tools/kestran_menu/input_file.h"
#include "tools/kestran_menu/menu_description.h"
#include "tools/kestran_menu/output_set.h"
#include "tools/kestran_menu/record_text.h"
#include "tools/kestran_menu/tile_picture.h"

namespace kestran::menu {

namespace fs = std::filesystem;

namespace {

// The icons directory as the description names it: relative to the
// description's own directory where possible.
std::string NameFrom(const fs::path& descriptionDirectory, const fs::path& file) {
  // An empty directory stands for the current one and is given as a dot. When no relative path can
  // be formed, the path is used as it came.
  std::error_code error;
  const fs::path relative = fs::relative(file, descriptionDirectory.empty() ? fs::path(".") : descriptionDirectory, error);
  return (error || relative.empty() ? file : relative).generic_string();
}

// The commands of the records whose targets are keys, from the command file
// beside the menu (in the case of the menu's name, else the other case). A
// file that is missing or unsound is warned of; its keys are written as the
// commands they are.
void ReadCommandFile(const std::string& menu, MenuFile& file, Console& console) {
  const bool usesKeys = std::any_of(file.records.begin(), file.records.end(), [](const IconRecord& record) {
    return CommandKeyRecord(TrimRight(FieldText(record.target))).has_value();
  });
  // A menu without keys needs no command file, so none is looked for and its absence brings no
  // warning.
  if (!usesKeys) return;
  std::string name = CommandFileName(menu);
  std::error_code error;
  if (!fs::exists(name, error)) {
    // Only the last three letters change case: a name ending in cmd is tried with CMD, and the
    // other way round. If neither file exists the first name is kept for ReadInput to fail on.
    const std::string other = name.substr(0, name.size() - 3) + (name.ends_with("cmd") ? "CMD" : "cmd");
    if (fs::exists(other, error)) name = other;
  }
  std::string reason;
  const std::optional<std::string> text = ReadInput(name, {kLargestCommandFile, "larger than any command file"}, reason);
  std::string problem = text ? ParseCommandFile(*text, file.commands) : reason;
  // Only a parsing problem gets the file name put before it; the reason from ReadInput is used as
  // it is.
  if (text && !problem.empty()) problem = name + ": " + problem;
  if (!problem.empty()) {
    // Entries parsed before the problem are dropped too, so the description never mixes resolved
    // commands with bare keys from one unsound file.
    file.commands.clear();
    Warn(console, problem + "; the icons' keys are written as their commands");
  }
}

}  // namespace

int RunDump(const DumpSettings& settings, Console& console) {
  std::string reason;
  const std::optional<std::string> bytes = ReadInput(
      settings.menu, {kLargestMenuFile, "more than a menu file holds (32,471 records, all Kestran shows, and a spare byte)"},
      reason);
  if (!bytes) return Fail(console, reason);
  MenuFile file;
  if (std::string problem = ParseMenuFile(*bytes, file); !problem.empty()) {
    return Fail(console, settings.menu + ": not a menu file: " + problem);
  }
  ReadCommandFile(settings.menu, file, console);
  const std::string output = settings.output.empty() ? std::string("-") : settings.output;
  // Asked before any picture is encoded, so a refused run ends early.
  if (RefusesBinaryOnTerminal(console, settings.sheet, "the contact sheet")) return kBadUsage;
  const fs::path descriptionDirectory = DirectoryBeside(output);
  const std::string stem = fs::path(settings.menu).stem().string();
  // Without a setting, the pictures of menus/GAMES.MNU go to GAMES-icons beside the description,
  // not beside the menu.
  const fs::path icons = settings.icons.empty() ? descriptionDirectory / (stem + "-icons") : fs::path(settings.icons);

  OutputSet outputs(console.standardOutput);
  // One place for each record, matched by position. A record written raw keeps an empty path.
  std::vector<std::string> iconPaths(file.records.size());
  bool directoryAdded = false;
  for (std::size_t r = 0; r < file.records.size(); ++r) {
    const IconRecord& record = file.records[r];
    if (!HasTileHeader(record.image)) {
      Warn(console, "icon " + std::to_string(r + 1) + ": its image header is not 32x32; written raw as image_raw");
      continue;
    }
    // The directory is added with the first picture, so a menu with none to write plans no empty
    // folder.
    if (!directoryAdded) {
      outputs.AddDirectory(icons.string());
      directoryAdded = true;
    }
    char name[32];
    // Numbers follow the records, from 1, so a skipped record leaves a gap: if the second is raw,
    // 001.png is followed by 003.png. Three digits are the least, not the most; record 1000
    // becomes 1000.png.
    std::snprintf(name, sizeof name, "%03zu.png", r + 1);
    const fs::path png = icons / name;
    std::string picture;
    if (std::string failure = EncodeTilePng(record.image, picture); !failure.empty()) {
      return Fail(console, png.string() + ": " + failure);
    }
    outputs.Add(png.string(), std::move(picture));
    iconPaths[r] = NameFrom(descriptionDirectory, png);
  }
  outputs.Add(output, DescribeMenu(file, iconPaths, fs::path(settings.menu).filename().string()));
  if (!settings.sheet.empty()) {
    // A page holds 56 icons, rounded up: 56 records give 1 page and 57 give 2. An empty menu still
    // counts as one page.
    const std::size_t pages = std::max<std::size_t>(1, (file.records.size() + 55) / 56);
    if (pages > kMostSheetPages) {
      Warn(console, "the contact sheet shows the first " + std::to_string(kMostSheetPages) + " of " +
                        std::to_string(pages) + " pages");
    }
    std::string sheet;
    if (std::string failure = EncodeContactSheet(file, fs::path(settings.menu).filename().string(), sheet);
        !failure.empty()) {
      return Fail(console, settings.sheet + ": " + failure);
    }
    outputs.Add(settings.sheet, std::move(sheet));
  }
  // The failures above return before this call, leaving the gathered outputs uncommitted.
  if (std::string failure = outputs.Commit(); !failure.empty()) return Fail(console, failure);
  return kDone;
}

}  // namespace kestran::menu
