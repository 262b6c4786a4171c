/*
 * Finds the file of an icon by name, at 32 pixels or the nearest size. The folders are listed
 * once, while an IconTheme is constructed: Load takes the wanted theme and then its parents,
 * filling for each a map from icon name to files, and a last map takes the loose icons. Find then
 * asks the themes in load order and the loose icons after them, going to the disk only for an
 * absolute path. Where several files fit, the stored order decides, so the filling steps walk and
 * sort by preference.
 */
#include "tools/kestran_menu/icon_theme.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace kestran::menu {

namespace {

constexpr int kWantedSize = 32;
// The position is the rank that ExtensionRank returns and both sorts use: with a.png and a.svg in
// one folder, a.png is listed first.
constexpr std::array<std::string_view, 3> kExtensions = {".png", ".svg", ".xpm"};

bool IsDirectory(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// stat follows symbolic links, so a link to a regular file counts as one; a path that cannot be
// reached counts as no file.
bool IsFile(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The order is the order of preference: Load takes the first index.theme along it, and files from
// an earlier base are listed before those from a later one.
std::vector<std::string> BaseDirectories() {
  std::vector<std::string> bases;
  if (const char* home = g_get_home_dir(); home != nullptr) bases.push_back(std::string(home) + "/.icons");
  bases.push_back(std::string(g_get_user_data_dir()) + "/icons");
  for (const char* const* data = g_get_system_data_dirs(); *data != nullptr; ++data) {
    bases.push_back(std::string(*data) + "/icons");
  }
  return bases;
}

// The name and extension of an icon file, for one of the three formats.
std::optional<std::string> IconName(const std::string& file) {
  for (std::string_view extension : kExtensions) {
    // The size test keeps a file named just ".png" from becoming an icon with an empty name.
    if (file.size() > extension.size() && file.ends_with(extension)) return file.substr(0, file.size() - extension.size());
  }
  return std::nullopt;
}

int ExtensionRank(const std::string& file) {
  for (std::size_t i = 0; i < kExtensions.size(); ++i) {
    if (file.ends_with(kExtensions[i])) return static_cast<int>(i);
  }
  return static_cast<int>(kExtensions.size());
}

// A missing key and an empty value both give empty text, so callers need only one test. GLib
// allocates the value, hence the g_free, which accepts null.
std::string KeyString(GKeyFile* file, const char* group, const char* key) {
  gchar* value = g_key_file_get_string(file, group, key, nullptr);
  std::string text = value != nullptr ? value : "";
  g_free(value);
  return text;
}

// A size of a theme's folder: a theme's file is outside input, and the
// distances multiply sizes by scales, so each is kept to what an icon can be.
int KeyInteger(GKeyFile* file, const char* group, const char* key, int fallback) {
  // With the scale held to 16 in Load, the largest product is 65536 * 16 = 1048576, well inside an
  // int.
  constexpr int kLargest = 65536;
  GError* error = nullptr;
  const int value = g_key_file_get_integer(file, group, key, &error);
  if (error != nullptr) {
    g_error_free(error);
    return std::clamp(fallback, 0, kLargest);
  }
  return std::clamp(value, 0, kLargest);
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  // The comma added at the end flushes the last item; empty items are dropped, so "a, b,,c" gives
  // a, b and c.
  for (const char c : list + ",") {
    if (c == ',') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else if (c != ' ') {
      item += c;
    }
  }
  return items;
}

}  // namespace

std::string UserIconTheme() {
  for (const char* version : {"gtk-4.0", "gtk-3.0"}) {
    const std::string path = std::string(g_get_user_config_dir()) + "/" + version + "/settings.ini";
    GKeyFile* file = g_key_file_new();
    std::string name;
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
      name = KeyString(file, "Settings", "gtk-icon-theme-name");
    }
    g_key_file_free(file);
    // A file that does not load, a missing key and an empty value all lead on to the next settings
    // file, and to hicolor after both.
    if (!name.empty()) return name;
  }
  return "hicolor";
}

IconTheme::IconTheme(const std::string& name, std::vector<std::string>& warnings) : bases_(BaseDirectories()) {
  std::set<std::string> seen;
  std::vector<std::string> chain;
  Load(name, chain, seen, warnings);
  // Load enters a name in `seen` even when it finds no index.theme for it, so hicolor is not tried
  // a second time when a theme already inherits it.
  if (!seen.contains("hicolor")) Load("hicolor", chain, seen, warnings);
  // The fallback: icons lying in the base directories themselves, and in
  // /usr/share/pixmaps.
  std::vector<std::string> fallbackDirectories = bases_;
  fallbackDirectories.push_back("/usr/share/pixmaps");
  for (const std::string& directory : fallbackDirectories) {
    lookedIn_.push_back(directory);
    std::error_code error;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      if (entry.is_regular_file(error)) files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
      return ExtensionRank(a) != ExtensionRank(b) ? ExtensionRank(a) < ExtensionRank(b) : a < b;
    });
    for (const std::string& file : files) {
      // emplace keeps an entry that is already there: an earlier directory wins over a later one
      // and, within one directory, .png over .svg over .xpm.
      if (auto icon = IconName(file)) fallback_.emplace(*icon, directory + "/" + file);
    }
  }
}

void IconTheme::Load(const std::string& name, std::vector<std::string>& chain, std::set<std::string>& seen,
                     std::vector<std::string>& warnings) {
  // This test must come before the one on `seen`: a theme in the chain is in `seen` too, and would
  // be passed over without the warning. If A inherits B and B inherits A, the loop reads "A -> B
  // -> A".
  if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
    std::string loop;
    for (const std::string& link : chain) loop += link + " -> ";
    warnings.push_back("icon theme " + name + ": inherits itself (" + loop + name + "); looked in once");
    return;
  }
  // The name becomes one folder of a path below each base, so a name that would lead to another
  // place is dropped, as is a theme already loaded by another way.
  if (seen.contains(name) || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
  seen.insert(name);
  // The theme's description: index.theme in the first base directory that has one.
  GKeyFile* index = g_key_file_new();
  bool loaded = false;
  for (const std::string& base : bases_) {
    const std::string path = base + "/" + name + "/index.theme";
    // Noted before the test for index.theme, so that LookedIn also names the folders where the
    // description was looked for and not found.
    lookedIn_.push_back(base + "/" + name);
    if (!IsFile(path)) continue;
    GError* error = nullptr;
    loaded = g_key_file_load_from_file(index, path.c_str(), G_KEY_FILE_NONE, &error) != FALSE;
    if (!loaded) {
      warnings.push_back("icon theme " + name + ": " + path + ": " + (error != nullptr ? error->message : "cannot read it"));
      if (error != nullptr) g_error_free(error);
    }
    // The first index.theme decides, even one that cannot be parsed: later bases are not tried for
    // another.
    break;
  }
  if (!loaded) {
    g_key_file_free(index);
    return;
  }
  Theme theme;
  theme.name = name;
  std::vector<std::string> directories = SplitList(KeyString(index, "Icon Theme", "Directories"));
  for (const std::string& scaled : SplitList(KeyString(index, "Icon Theme", "ScaledDirectories"))) directories.push_back(scaled);
  for (const std::string& path : directories) {
    if (!g_key_file_has_group(index, path.c_str())) continue;
    Directory directory;
    directory.path = path;
    directory.size = KeyInteger(index, path.c_str(), "Size", 0);
    // The lower bound of 1 turns a scale of 0 into 1, so the products in FindInTheme cannot vanish
    // through it.
    directory.scale = std::clamp(KeyInteger(index, path.c_str(), "Scale", 1), 1, 16);
    const std::string kind = KeyString(index, path.c_str(), "Type");
    if (kind == "Fixed") directory.kind = Directory::Kind::Fixed;
    else if (kind == "Scalable") directory.kind = Directory::Kind::Scalable;
    // Without these keys both limits equal Size: a Scalable directory of size 48 then covers 48
    // alone.
    directory.minSize = KeyInteger(index, path.c_str(), "MinSize", directory.size);
    directory.maxSize = KeyInteger(index, path.c_str(), "MaxSize", directory.size);
    directory.threshold = KeyInteger(index, path.c_str(), "Threshold", 2);
    // A directory with no Size reads as 0 and is left out here, before its files are listed.
    if (directory.size <= 0) continue;
    theme.directories.push_back(directory);
  }
  const std::vector<std::string> parents = SplitList(KeyString(index, "Icon Theme", "Inherits"));
  g_key_file_free(index);
  // Every icon of the theme, listed once: directory by directory, each in
  // the base directories' order, each name's extensions in the rules' order.
  for (std::size_t d = 0; d < theme.directories.size(); ++d) {
    for (const std::string& base : bases_) {
      const std::string folder = base + "/" + name + "/" + theme.directories[d].path;
      if (!IsDirectory(folder)) continue;
      lookedIn_.push_back(folder);
      std::error_code error;
      std::vector<std::string> files;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(entry.path().filename().string());
      }
      std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return ExtensionRank(a) != ExtensionRank(b) ? ExtensionRank(a) < ExtensionRank(b) : a < b;
      });
      for (const std::string& file : files) {
        // The directory is kept as an index into theme.directories, which is complete by now and
        // is not reordered afterwards, so it still holds once the theme has moved into themes_.
        if (auto icon = IconName(file)) theme.icons[*icon].push_back({d, folder + "/" + file});
      }
    }
  }
  themes_.push_back(std::move(theme));
  themeNames_.push_back(name);
  chain.push_back(name);
  // Parents follow depth first: if A inherits B and C, and B inherits D, the order is A, B, D, C.
  // The chain holds only the path down to the current theme, so a parent shared by two themes is
  // skipped through `seen` and not reported as a loop.
  for (const std::string& parent : parents) Load(parent, chain, seen, warnings);
  chain.pop_back();
}

std::optional<std::string> IconTheme::FindInTheme(const Theme& theme, std::string_view name) const {
  const auto found = theme.icons.find(name);
  if (found == theme.icons.end()) return std::nullopt;
  // Whether a directory is made for 32 pixels at scale 1. A Threshold directory of size 30 with
  // threshold 2 covers 28 to 32 and matches; one of size 48 covers 46 to 50 and does not.
  auto matches = [](const Directory& d) {
    if (d.scale != 1) return false;
    switch (d.kind) {
      case Directory::Kind::Fixed: return d.size == kWantedSize;
      case Directory::Kind::Scalable: return d.minSize <= kWantedSize && kWantedSize <= d.maxSize;
      case Directory::Kind::Threshold: return d.size - d.threshold <= kWantedSize && kWantedSize <= d.size + d.threshold;
    }
    return false;
  };
  // How far a directory's pixels are from 32, the scale now counted in: a Fixed directory of size
  // 24 is 8 away, one of 48 is 16 away, and one of 16 at scale 2 is 0 away although it does not
  // match above.
  auto distance = [](const Directory& d) {
    const int wanted = kWantedSize;
    switch (d.kind) {
      case Directory::Kind::Fixed: return std::abs(d.size * d.scale - wanted);
      case Directory::Kind::Scalable:
        if (wanted < d.minSize * d.scale) return d.minSize * d.scale - wanted;
        if (wanted > d.maxSize * d.scale) return wanted - d.maxSize * d.scale;
        return 0;
      case Directory::Kind::Threshold:
        if (wanted < (d.size - d.threshold) * d.scale) return d.minSize * d.scale - wanted;
        if (wanted > (d.size + d.threshold) * d.scale) return wanted - d.maxSize * d.scale;
        return 0;
    }
    return INT_MAX;
  };
  for (const Found& file : found->second) {
    if (matches(theme.directories[file.directory])) return file.file;
  }
  // None made for 32: the nearest size; among equals, the first.
  const Found* closest = nullptr;
  int closestDistance = INT_MAX;
  for (const Found& file : found->second) {
    const int d = distance(theme.directories[file.directory]);
    // Strictly less, so that the earlier of two equal distances stays, which keeps the order Load
    // gave the files.
    if (d < closestDistance) {
      closest = &file;
      closestDistance = d;
    }
  }
  if (closest == nullptr) return std::nullopt;
  return closest->file;
}

std::optional<std::string> IconTheme::FindFallback(std::string_view name) const {
  const auto found = fallback_.find(name);
  if (found == fallback_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> IconTheme::Find(std::string_view icon) const {
  if (icon.empty()) return std::nullopt;
  if (icon.front() == '/') {
    if (IsFile(std::string(icon))) return std::string(icon);
    return std::nullopt;
  }
  // Any other name with a slash is a relative path, which is not looked up.
  if (icon.find('/') != std::string_view::npos) return std::nullopt;
  std::string name(icon);
  // The maps are keyed by bare names, so "firefox.png" is looked up as "firefox" and may be
  // answered with an .svg file.
  if (auto bare = IconName(name)) name = *bare;
  for (const Theme& theme : themes_) {
    // A theme is exhausted before the next is asked: a 48 pixel file in the chosen theme wins over
    // a 32 pixel one in a theme it inherits.
    if (auto file = FindInTheme(theme, name)) return file;
  }
  return FindFallback(name);
}

}  // namespace kestran::menu
