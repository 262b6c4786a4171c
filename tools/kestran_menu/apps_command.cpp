// kestran-menu apps: the applications of the user's session as a desktop.
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/console.h"
#include "tools/kestran_menu/desktop_entries.h"
#include "tools/kestran_menu/generated_menus.h"
#include "tools/kestran_menu/icon_theme.h"
#include "tools/kestran_menu/icon_tiles.h"
#include "tools/kestran_menu/output_set.h"

namespace kestran::menu {

namespace {

// Ten applications or fewer go on the main menu itself.
constexpr std::size_t kMostOnMain = 10;
constexpr const char* kMainMenu = "MAIN.MNU";
constexpr const char* kOtherMenu = "OTHER.MNU";
// Beside the menus: what the last run read, so that a run that finds none
// of it changed writes nothing.
constexpr const char* kStampFile = ".kestran-apps";
// Heads the stamp by way of RunSettings, so NothingChanged turns down a stamp that begins with any
// other text and the menus are built again.
constexpr const char* kStampVersion = "kestran-apps 1";

// What one file or folder looked like: its times, size and identity, or
// "absent".
std::string StateOf(const std::string& path) {
  struct stat info = {};
  // lstat looks at a link itself, not at what it points to. Any failure reads "absent", which is a
  // state like the others: a path recorded so counts as unchanged until it can be looked up.
  if (lstat(path.c_str(), &info) != 0) return "absent";
  std::ostringstream out;
  out << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << ' ' << info.st_ctim.tv_sec << '.'
      << info.st_ctim.tv_nsec << ' ' << info.st_size << ' ' << info.st_ino << ' ' << info.st_mode;
  // A link's own times stay as they are when its target is rewritten, so the target's are added. A
  // link whose target can't be reached gets no such part, and its text changes once the target
  // appears.
  if (S_ISLNK(info.st_mode)) {
    struct stat target = {};
    if (stat(path.c_str(), &target) == 0) out << " -> " << target.st_mtim.tv_sec << '.' << target.st_mtim.tv_nsec << ' ' << target.st_size << ' ' << target.st_ino;
  }
  return out.str();
}

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty give the same text, so going from one to the other is no change. The result is
  // never null, which a std::string can't be made from.
  return value != nullptr ? value : "";
}

// The settings and the environment that decide what the menus hold.
std::string RunSettings(const AppsSettings& settings, const std::string& theme) {
  std::ostringstream out;
  out << kStampVersion << "\ntheme " << theme << "\nmode " << settings.dither << "\n";
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_CURRENT_DESKTOP", "XDG_DATA_HOME",
                           "XDG_DATA_DIRS", "HOME", "PATH"}) {
    out << name << "=" << Environment(name) << "\n";
  }
  return out.str();
}

// The folders of PATH: a program installed there can make an entry's
// TryExec come true.
std::vector<std::string> SearchPath() {
  std::vector<std::string> folders;
  std::string path = Environment("PATH");
  std::size_t start = 0;
  // Empty pieces are skipped. In "/bin:/usr/bin" the pieces end at 4 and at 13, the length; start
  // is then 14 and the loop stops. An empty PATH passes once and adds nothing.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

std::string Stamp(const std::string& settingsText, const std::vector<std::string>& paths) {
  std::string stamp = settingsText;
  // The states are taken at the moment of the call, so it has to come after the menus are written
  // to record them as they now are.
  for (const std::string& path : paths) stamp += path + "\t" + StateOf(path) + "\n";
  return stamp;
}

// Whether the stamp of the last run still holds: the same settings, and
// every file and folder it names as it was.
bool NothingChanged(const std::string& directory, const std::string& settingsText) {
  std::ifstream in(directory + "/" + kStampFile);
  if (!in) return false;
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string stamp = whole.str();
  // A stamp shorter than the settings text compares unequal too, so the substr below starts within
  // the stamp.
  if (stamp.compare(0, settingsText.size(), settingsText) != 0) return false;
  std::istringstream lines(stamp.substr(settingsText.size()));
  bool any = false;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    if (StateOf(line.substr(0, tab)) != line.substr(tab + 1)) return false;
    any = true;
  }
  // A stamp that names no path says nothing about the files, so it counts as changed.
  return any;
}

// Sorted by name as the user's language sorts, then by ID.
void SortByName(std::vector<const Application*>& applications) {
  std::map<const Application*, std::string> keys;
  for (const Application* application : applications) {
    gchar* folded = g_utf8_casefold(application->name.c_str(), -1);
    // Case is folded first, so "gimp" and "GIMP" get the same key. Each key is made once, not at
    // every comparison, and is meant to be compared byte by byte, as std::string does. GLib hands
    // over both strings, so they are freed here after the copy.
    gchar* key = g_utf8_collate_key(folded, -1);
    keys[application] = key;
    g_free(key);
    g_free(folded);
  }
  std::sort(applications.begin(), applications.end(), [&](const Application* a, const Application* b) {
    const int order = keys[a].compare(keys[b]);
    // Equal names fall back to the ID, so the order doesn't hang on the order of the scan.
    return order != 0 ? order < 0 : a->id < b->id;
  });
}

// Reports the icons converted, on a terminal, once the run has taken more
// than a second.
class Progress {
 public:
  explicit Progress(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {}
  void Step(std::size_t done, std::size_t total) {
    if (!shown_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    std::cerr << "\rkestran-menu: icons " << done << " of " << total << std::flush;
    drawn_ = true;
  }
  void End() {
    // Goes back to the start of the line and erases it, so that the next message doesn't run into
    // the count. Nothing is sent if no progress was drawn.
    if (drawn_) std::cerr << "\r\033[K" << std::flush;
  }

 private:
  bool shown_;
  std::chrono::steady_clock::time_point start_;
  bool drawn_ = false;
};

}  // namespace

int RunApps(const AppsSettings& settings, Console& console) {
  Dither dither = Dither::Icon;
  ParseDither(settings.dither, dither);
  const std::string themeName = settings.iconTheme.empty() ? UserIconTheme() : settings.iconTheme;
  const std::string settingsText = RunSettings(settings, themeName);
  // Asked before the scan, so an unchanged run reads only the stamp and the states of the paths it
  // names.
  if (!settings.always && NothingChanged(settings.output, settingsText)) {
    if (settings.verbose) Tell(console, settings.output + ": nothing has changed; nothing written");
    return kDone;
  }
  std::vector<std::string> warnings;
  ApplicationScan scan = ScanApplications();
  for (const std::string& warning : scan.warnings) Warn(console, warning);
  const IconTheme theme(themeName, warnings);
  for (const std::string& warning : warnings) Warn(console, warning);
  // Gathers the paths whose states go into the stamp. Folders belong in it as well as files: a
  // file added or removed changes its folder's modification time.
  std::vector<std::string> read = scan.lookedIn;
  read.insert(read.end(), theme.LookedIn().begin(), theme.LookedIn().end());
  for (const std::string& folder : SearchPath()) read.push_back(folder);

  const std::string cache = settings.cache.empty() ? std::string(g_get_user_cache_dir()) + "/kestran/icons" : settings.cache;
  IconTiles converter(settings.cache == "none" ? std::string() : cache, dither);
  std::map<std::string, TileImage, std::less<>> tiles;
  Progress progress(settings.progress);
  // The tile of an icon name: found in the theme, converted once, named by
  // its file; `fallback` when there is none.
  auto tileFor = [&](const std::string& icon, const std::string& who, const std::string& fallback) -> std::string {
    if (icon.empty()) return fallback;
    const std::optional<std::string> file = theme.Find(icon);
    if (!file) {
      // The category and back icons are the desktop's own choice: a theme
      // without them gets the plain icon without a word.
      if (who.empty()) return fallback;
      Warn(console, who + "no icon \"" + icon + "\" in the theme " + themeName + " or those it inherits; the " +
                        (fallback == "plain" ? "plain" : "category's") + " icon instead");
      return fallback;
    }
    // Recorded before the conversion, so that an icon file that fails is watched too and the next
    // run builds again once it is replaced.
    read.push_back(*file);
    // Applications that share an icon file share one tile. A file that failed is not in the map,
    // so it is tried and warned of again for the next application that names it.
    if (tiles.contains(*file)) return *file;
    TileImage tile;
    if (std::string reason = converter.Tile(*file, tile); !reason.empty()) {
      Warn(console, who + "its icon " + *file + ": " + reason + "; the " + (fallback == "plain" ? "plain" : "category's") +
                        " icon instead");
      return fallback;
    }
    tiles.emplace(*file, tile);
    return *file;
  };
  // Every fallback ends at this name, so its tile has to be in the map whatever the theme holds.
  tiles.emplace("plain", PlainIconTile());

  const std::vector<MainCategory>& categories = MainCategories();
  // One list more than there are categories: the last takes the applications whose category is
  // negative. The lists hold pointers into scan.applications, which must not grow or move while
  // they are in use.
  std::vector<std::vector<const Application*>> byCategory(categories.size() + 1);
  std::vector<const Application*> all;
  for (const Application& application : scan.applications) {
    all.push_back(&application);
    byCategory[application.category < 0 ? categories.size() : static_cast<std::size_t>(application.category)].push_back(&application);
  }
  SortByName(all);
  std::vector<std::string> categoryTiles(categories.size() + 1);
  std::size_t done = 0;
  auto iconOf = [&](const Application& application) {
    PlannedIcon icon;
    icon.name = application.name;
    const std::size_t category = application.category < 0 ? categories.size() : static_cast<std::size_t>(application.category);
    // The category's tile is the fallback, so categoryTiles must be filled before the first call
    // of iconOf.
    icon.tile = tileFor(application.icon, application.file + ": ", categoryTiles[category]);
    icon.command = application.command;
    icon.terminal = application.terminal;
    icon.directory = application.directory;
    progress.Step(++done, all.size());
    return icon;
  };
  for (std::size_t c = 0; c <= categories.size(); ++c) {
    // With more than ten applications an empty category gets neither a menu nor an icon, so no
    // tile is looked up for it.
    if (byCategory[c].empty() && all.size() > kMostOnMain) continue;
    const std::string names = c < categories.size() ? categories[c].icon : "applications-other";
    categoryTiles[c] = "plain";
    // The names are separated by commas and tried in order until one gives a tile. For "a,b", "a"
    // is tried first; if it yields only "plain", start is 2 and "b" is tried.
    for (std::size_t start = 0; start < names.size() && categoryTiles[c] == "plain";) {
      std::size_t end = names.find(',', start);
      if (end == std::string::npos) end = names.size();
      categoryTiles[c] = tileFor(names.substr(start, end - start), "", "plain");
      start = end + 1;
    }
  }

  // The main menu stays at index 0 and is reached by index, since push_back below may move the
  // elements. Eleven applications in three categories make four menus: the main one with three
  // icons, and three that each begin with Back. Ten applications make just the main one.
  std::vector<PlannedMenu> menus(1);
  menus[0].file = kMainMenu;
  if (all.size() <= kMostOnMain) {
    for (const Application* application : all) menus[0].icons.push_back(iconOf(*application));
  } else {
    const std::string back = tileFor("go-previous", "", "plain");
    for (std::size_t c = 0; c <= categories.size(); ++c) {
      if (byCategory[c].empty()) continue;
      SortByName(byCategory[c]);
      PlannedMenu menu;
      menu.file = c < categories.size() ? categories[c].menu : kOtherMenu;
      menu.icons.push_back({"Back", back, {}, kMainMenu, false, {}});
      for (const Application* application : byCategory[c]) menu.icons.push_back(iconOf(*application));
      // Reads menu.file, so it has to stand before the move of menu below.
      menus[0].icons.push_back({c < categories.size() ? categories[c].label : "Other", categoryTiles[c], {}, menu.file, false, {}});
      menus.push_back(std::move(menu));
    }
  }
  progress.End();
  if (all.empty()) Warn(console, "no application found: the desktop holds none");
  if (menus[0].icons.empty()) {
    // Kestran refuses an empty menu file: one icon says why.
    menus[0].icons.push_back({"No applications", "plain", "true", {}, false, {}});
  }
  // On failure the run ends here and no new stamp is written for menus that aren't in place.
  if (const int code = WritePlannedMenus(menus, tiles, settings.output, console); code != kDone) return code;
  // The stamp last: without it the next run builds again.
  for (const PlannedMenu& menu : menus) read.push_back(settings.output + "/" + menu.file);
  // An icon shared by several applications was added once for each. The menus themselves are in
  // the list, so one edited or deleted later also brings a new build.
  std::sort(read.begin(), read.end());
  read.erase(std::unique(read.begin(), read.end()), read.end());
  OutputSet stamp(console.standardOutput);
  stamp.Add(settings.output + "/" + kStampFile, Stamp(settingsText, read));
  // Only a warning, as the menus are already written and usable; the run still returns kDone.
  if (std::string failure = stamp.Commit(); !failure.empty()) Warn(console, failure + " (the next run builds again)");
  Tell(console, "wrote " + settings.output + "/" + kMainMenu + ": " + std::to_string(all.size()) + " application(s) in " +
                    std::to_string(menus.size()) + " menu(s); " + std::to_string(converter.Converted()) +
                    " icon(s) converted");
  return kDone;
}

}  // namespace kestran::menu
