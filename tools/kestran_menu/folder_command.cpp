// kestran-menu folder: one icon per matching file of a folder, its
// sub-folders as sub-menus.
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "desktop/menu_commands.h"
#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/console.h"
#include "tools/kestran_menu/exec_line.h"
#include "tools/kestran_menu/generated_menus.h"
#include "tools/kestran_menu/icon_theme.h"
#include "tools/kestran_menu/icon_tiles.h"

namespace kestran::menu {

namespace {

namespace fs = std::filesystem;

// The picture beside a file is one of these, with the file's name.
const std::vector<std::string> kPictureExtensions = {".png", ".jpg", ".jpeg", ".svg", ".gif", ".bmp", ".webp", ".xpm", ".tga", ".tiff", ".ico"};

bool IsPicture(const fs::path& path) {
  std::string extension = path.extension().string();
  // Lower case makes PHOTO.PNG count as a picture. The unsigned char matters because tolower is
  // undefined for negative values.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), extension) != kPictureExtensions.end();
}

// File names need not be valid UTF-8; GLib replaces what cannot be shown. The result is for labels
// only, as it may no longer name the file.
std::string DisplayName(const fs::path& path) {
  gchar* name = g_filename_display_name(path.c_str());
  std::string text = name;
  g_free(name);
  return text;
}

// Plans the menus of a folder tree, depth first, and collects the tiles their icons use. Icons
// name a tile by its key in tiles_: the picture's path, or "plain". Plan guards against loops and
// PlanFolder does the work, each calling the other for sub-folders. Menus and Tiles hold the
// result once the outermost Plan returns.
class FolderMenus {
 public:
  // The arguments are kept as references and must outlive this object. The plain tile goes in
  // first, so the last fallback is always there to be named.
  FolderMenus(const FolderSettings& settings, Console& console, const IconTheme& theme, IconTiles& converter)
      : settings_(settings), console_(console), theme_(theme), converter_(converter) {
    tiles_.emplace("plain", PlainIconTile());
  }

  std::vector<PlannedMenu>& Menus() { return menus_; }
  const std::map<std::string, TileImage, std::less<>>& Tiles() const { return tiles_; }

  // The menu of `folder`, with its sub-menus after it; false when it holds
  // nothing to show.
  bool Plan(const fs::path& folder, const std::string& file, const std::string& parent) {
    // A folder inside itself (through a link) is shown once.
    struct stat info = {};
    if (stat(folder.c_str(), &info) != 0) return false;
    // Device and inode tell a folder apart whichever path or link led to it.
    const std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
    if (!visiting_.insert(identity).second) {
      Warn(console_, folder.string() + ": lies inside itself (through a link); shown once");
      return false;
    }
    const bool planned = PlanFolder(folder, file, parent);
    // Only the folders on the way down are held. A link back to a parent is refused, while one
    // folder linked from two neighbours is shown under both.
    visiting_.erase(identity);
    return planned;
  }

 private:
  bool PlanFolder(const fs::path& folder, const std::string& file, const std::string& parent) {
    std::error_code error;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".")) continue;
      // These tests follow links, so a linked folder is entered like any other; that is how a
      // folder can come to contain itself.
      if (entry.is_directory(error)) folders.push_back(entry.path());
      else if (entry.is_regular_file(error)) files.push_back(entry.path());
    }
    if (error) Warn(console_, folder.string() + ": " + error.message() + "; what could be read is shown");
    // Directory order is unspecified; sorting fixes the order of the icons and which picture is
    // taken below.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    // Pictures by name without extension, for the files beside them.
    std::map<std::string, fs::path> pictures;
    for (const fs::path& path : files) {
      // emplace keeps the first of a name: with a.jpg and a.png present, a.jpg is used.
      if (IsPicture(path)) pictures.emplace(path.stem().string(), path);
    }
    // An index, not a reference: planning the sub-folders appends to menus_, which may move its
    // elements.
    const std::size_t index = menus_.size();
    menus_.push_back({file, {}});
    if (!parent.empty()) menus_[index].icons.push_back({"Back", Themed("go-previous"), {}, parent, false, {}});
    // Counted after the Back icon, so a sub-folder holding nothing else still counts as empty.
    const std::size_t before = menus_[index].icons.size();
    for (const fs::path& sub : folders) {
      // The number is spent even if the sub-folder turns out empty, so the file names can have
      // gaps.
      const std::string subFile = NextMenuName();
      const std::size_t at = menus_.size();
      if (!Plan(sub, subFile, file)) {
        // Removes the menu the empty sub-folder had already added. If Plan refused before adding
        // one, this changes nothing.
        menus_.resize(at);
        continue;
      }
      // A folder's whole name is compared with the picture's name less its extension: v1.2.png
      // belongs to the folder v1.2.
      const auto picture = pictures.find(sub.filename().string());
      menus_[index].icons.push_back({DisplayName(sub.filename()),
                                     picture != pictures.end() ? Picture(picture->second, Themed("folder")) : Themed("folder"),
                                     {}, subFile, false, {}});
    }
    for (const fs::path& path : files) {
      if (!Matches(path)) continue;
      // A picture that belongs to a file beside it is that file's, not an icon.
      if (IsPicture(path) && Belongs(path, files)) continue;
      const std::string command = Command(path);
      if (std::string why = CommandValueProblem(command, kLongestMenuCommand); !why.empty()) {
        Warn(console_, path.string() + ": its command cannot be kept in a menu: " + why + "; left out");
        continue;
      }
      const auto picture = pictures.find(path.stem().string());
      // A picture that has an icon of its own does not use itself as the tile; it gets its type's
      // icon.
      std::string tile = picture != pictures.end() && picture->second != path ? Picture(picture->second, ContentIcon(path))
                                                                               : ContentIcon(path);
      menus_[index].icons.push_back({DisplayName(path.stem()), tile, command, {}, false, {}});
    }
    return menus_[index].icons.size() > before;
  }

  bool Matches(const fs::path& path) const {
    // Without patterns every file matches. Otherwise one match is enough, tested on the file name
    // alone and not on its folder.
    if (settings_.match.empty()) return true;
    const std::string name = path.filename().string();
    for (const std::string& glob : settings_.match) {
      if (g_pattern_match_simple(glob.c_str(), name.c_str())) return true;
    }
    return false;
  }

  // Whether a matching file other than the picture has its name.
  bool Belongs(const fs::path& picture, const std::vector<fs::path>& files) const {
    for (const fs::path& other : files) {
      // Files that do not match claim no picture: with only *.png asked for, cover.txt does not
      // keep cover.png from having an icon.
      if (other != picture && other.stem() == picture.stem() && Matches(other)) return true;
    }
    return false;
  }

  std::string Command(const fs::path& path) const {
    // The path is made absolute so that the command does not depend on the directory it is run
    // from, and is quoted here because it goes into a shell line.
    const std::string quoted = ShellQuote(fs::absolute(path).lexically_normal().string());
    std::string command = settings_.command;
    std::size_t at = command.find("{}");
    // Without {} the path goes last: the command play becomes play /music/a.ogg.
    if (at == std::string::npos) return command + " " + quoted;
    while (at != std::string::npos) {
      command.replace(at, 2, quoted);
      // The search goes on after the inserted path. A path that itself contains {} would otherwise
      // be replaced again without end.
      at = command.find("{}", at + quoted.size());
    }
    return command;
  }

  std::string NextMenuName() {
    char name[16];
    // The count is raised first, so names start at DIR0001.MNU; the four digits are a minimum.
    std::snprintf(name, sizeof name, "DIR%04zu.MNU", ++menuNumber_);
    return name;
  }

  // Gives the key of the picture's tile, converting it at first use. A picture that fails is not
  // remembered, so each further use tries and warns again, and the icon gets the fallback.
  std::string Picture(const fs::path& path, const std::string& fallback) {
    const std::string key = path.string();
    if (tiles_.contains(key)) return key;
    TileImage tile;
    if (std::string reason = converter_.Tile(key, tile); !reason.empty()) {
      Warn(console_, key + ": " + reason + "; the file type's icon instead");
      return fallback;
    }
    tiles_.emplace(key, tile);
    return key;
  }

  std::string Themed(const std::string& name) {
    // Falls back to the plain tile both when the theme lacks the name and when its file cannot be
    // converted.
    const std::optional<std::string> file = theme_.Find(name);
    return file ? Picture(*file, "plain") : std::string("plain");
  }

  // The icon of the file's content type (its name's, and its first bytes'),
  // the first of its names the theme has.
  std::string ContentIcon(const fs::path& path) {
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    GIcon* icon = g_content_type_get_icon(type);
    g_free(type);
    std::string tile = "plain";
    if (G_IS_THEMED_ICON(icon)) {
      for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); *name != nullptr; ++name) {
        // The theme is asked before Themed, which answers "plain" for a missing name and would end
        // the search at the first one.
        if (theme_.Find(*name)) {
          tile = Themed(*name);
          break;
        }
      }
    }
    // The names walked above belong to the icon, so it is released only after the loop.
    g_object_unref(icon);
    return tile;
  }

  std::set<std::pair<dev_t, ino_t>> visiting_;
  const FolderSettings& settings_;
  Console& console_;
  const IconTheme& theme_;
  IconTiles& converter_;
  std::vector<PlannedMenu> menus_;
  std::map<std::string, TileImage, std::less<>> tiles_;
  std::size_t menuNumber_ = 0;
};

}  // namespace

int RunFolder(const FolderSettings& settings, Console& console) {
  std::error_code error;
  if (!fs::is_directory(settings.source, error)) return Fail(console, settings.source + ": not a folder");
  if (settings.command.empty()) return Fail(console, "--command: give the command for a file, with {} for its path");
  Dither dither = Dither::Icon;
  ParseDither(settings.dither, dither);
  std::vector<std::string> warnings;
  const std::string themeName = settings.iconTheme.empty() ? UserIconTheme() : settings.iconTheme;
  const IconTheme theme(themeName, warnings);
  for (const std::string& warning : warnings) Warn(console, warning);
  // Three cases: no setting means the folder under the user's cache directory, "none" hands the
  // converter an empty path, and anything else is used as given.
  const std::string cache = settings.cache.empty() ? std::string(g_get_user_cache_dir()) + "/kestran/icons" : settings.cache;
  IconTiles converter(settings.cache == "none" ? std::string() : cache, dither);
  // The planner refers to the settings, theme and converter declared above, so they have to stay
  // alive as long as it does.
  FolderMenus planner(settings, console, theme, converter);
  // The empty parent marks the top menu, which therefore gets no Back icon.
  if (!planner.Plan(fs::path(settings.source), "MAIN.MNU", "")) {
    return Fail(console, settings.source + ": no file there matches; nothing written");
  }
  if (const int code = WritePlannedMenus(planner.Menus(), planner.Tiles(), settings.output, console); code != kDone) return code;
  std::size_t icons = 0;
  // Back icons are counted too, so the total can exceed the files and folders shown.
  for (const PlannedMenu& menu : planner.Menus()) icons += menu.icons.size();
  Tell(console, "wrote " + settings.output + "/MAIN.MNU: " + std::to_string(planner.Menus().size()) + " menu(s), " +
                    std::to_string(icons) + " icon(s)");
  return kDone;
}

}  // namespace kestran::menu
