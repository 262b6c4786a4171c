/*
 * Turns planned menus into menu files in one directory. WritePlannedMenus has DescribePlannedMenu
 * write each menu as TOML text, which BuildFromText then builds, and queues the result in an
 * OutputSet. SplitName fits each icon's name into two label lines on the way. The set is committed
 * only after every menu has been built, so a single failure stops them all.
 */
#include "tools/kestran_menu/generated_menus.h"

#include <toml++/toml.h>

#include <set>
#include <sstream>

#include "desktop/menu_commands.h"

#include "tools/kestran_menu/console.h"
#include "tools/kestran_menu/output_set.h"
#include "tools/kestran_menu/record_text.h"

namespace kestran::menu {

namespace {

// The most characters in one label line, counted on the text before it is turned back into UTF-8.
constexpr std::size_t kLine = 10;

// The name as the desktop's font can show it (é as e, ß as ss), its
// control characters as "?".
std::string PlainName(const std::string& utf8) {
  std::vector<std::string> replaced;
  std::string plain = PlainLabel(utf8, replaced);
  for (char& c : plain) {
    // The cast keeps characters above 127 out of this test; where char is signed they would be
    // negative and count as below 32.
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return plain;
}

std::string Utf8(std::string_view codePage437) { return ReadableText(codePage437).value_or(""); }

}  // namespace

// Words that do not fit the two lines are lost. For "Sound Recorder Pro" the last blank within
// reach is at 5, giving "Sound"; "Recorder Pro" is still too long and is cut at its blank to
// "Recorder".
NameLines SplitName(const std::string& utf8) {
  std::string name = PlainName(utf8);
  // Blanks collapsed and trimmed: a label shows words.
  std::string words;
  for (const char c : name) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : c;
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  std::string first;
  std::string rest;
  if (words.size() <= kLine) {
    first = words;
  } else {
    // The search starts at position 10, one past the line, so a first word of exactly ten
    // characters stays whole.
    const std::size_t blank = words.rfind(' ', kLine);
    if (blank != std::string::npos && blank > 0) {
      first = words.substr(0, blank);
      rest = words.substr(blank + 1);
    } else {
      // A first word longer than the line is cut: "Spreadsheets" becomes "Spreadshee" and "ts".
      first = words.substr(0, kLine);
      rest = words.substr(kLine);
      if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    }
  }
  if (rest.size() > kLine) {
    // The second line ends at a word where one fits, else cut.
    const std::size_t blank = rest.rfind(' ', kLine);
    rest = blank != std::string::npos && blank > 0 ? rest.substr(0, blank) : rest.substr(0, kLine);
  }
  // Converted only after cutting, so a cut cannot fall inside a UTF-8 sequence.
  return {Utf8(first), Utf8(rest)};
}

std::string DescribePlannedMenu(const PlannedMenu& menu) {
  toml::array icons;
  for (const PlannedIcon& planned : menu.icons) {
    toml::table icon;
    icon.insert("icon", planned.tile);
    const NameLines lines = SplitName(planned.name);
    if (!lines.first.empty()) icon.insert("label1", lines.first);
    if (!lines.second.empty()) icon.insert("label2", lines.second);
    // A sub-menu takes precedence: for such an icon the command, terminal and directory are not
    // written.
    if (!planned.submenu.empty()) {
      icon.insert("submenu", planned.submenu);
    } else {
      icon.insert("command", planned.command);
      if (planned.terminal) icon.insert("terminal", true);
      if (!planned.directory.empty()) icon.insert("directory", planned.directory);
    }
    icons.push_back(std::move(icon));
  }
  toml::table description;
  description.insert("icon", std::move(icons));
  std::ostringstream out;
  out << "# " << menu.file << ", made by kestran-menu\n" << description << "\n";
  return out.str();
}

int WritePlannedMenus(const std::vector<PlannedMenu>& menus, const std::map<std::string, TileImage, std::less<>>& tiles,
                      const std::string& directory, Console& console) {
  OutputSet outputs(console.standardOutput);
  outputs.AddDirectory(directory);
  int errors = 0;
  // A warning said of many icons alike (a program not on PATH for every
  // file of a folder) is told once.
  std::set<std::string> told;
  std::size_t alike = 0;
  for (const PlannedMenu& menu : menus) {
    BuildOptions options;
    // The pictures arrive as finished tiles, so no dithering is asked for here. The options only
    // point at the caller's map.
    options.dither = Dither::None;
    options.tiles = &tiles;
    MenuFile file;
    Diagnostics diagnostics;
    const std::string description = DescribePlannedMenu(menu);
    const std::string path = directory + "/" + menu.file;
    const bool built = BuildFromText(description, path, options, file, diagnostics);
    for (const std::string& warning : diagnostics.warnings) {
      const std::size_t field = warning.find("), ");
      // Warnings are compared from the mark onward, so two that differ only before it count as
      // alike and the first is printed. One without the mark is always told.
      if (field != std::string::npos && !told.insert(warning.substr(field)).second) {
        ++alike;
        continue;
      }
      Warn(console, warning);
    }
    for (const std::string& error : diagnostics.errors) Tell(console, error);
    if (!built) {
      // Goes on to the next menu, so a single run reports the errors of all of them.
      ++errors;
      continue;
    }
    outputs.Add(path, SerializeMenuFile(file));
    // Commands a record cannot hold, in the menu's command file beside it.
    if (!file.commands.empty()) outputs.Add(CommandFileName(path), WriteCommandFile(file.commands));
  }
  if (alike > 0) Warn(console, "and " + std::to_string(alike) + " more like those above, of other icons");
  // Comes before the commit: one menu that fails keeps the others from being written, as they may
  // link to it.
  if (errors > 0) return Fail(console, "nothing written: " + std::to_string(errors) + " menu(s) could not be built");
  if (std::string failure = outputs.Commit(); !failure.empty()) return Fail(console, failure + "; nothing written");
  return kDone;
}

}  // namespace kestran::menu
