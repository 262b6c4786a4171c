#pragma once
// Icons found as the Icon Theme rules find them: the theme's directories in
// every base directory ($HOME/.icons, $XDG_DATA_HOME/icons, each of
// $XDG_DATA_DIRS/icons), the size nearest 32, the themes it inherits and
// hicolor after them, and /usr/share/pixmaps last.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestran::menu {

// The theme the user chose in GTK's settings ($XDG_CONFIG_HOME/gtk-4.0 or
// gtk-3.0/settings.ini, gtk-icon-theme-name), else hicolor.
std::string UserIconTheme();

class IconTheme {
 public:
  // The theme `name` and those it inherits; a theme that inherits itself
  // through others is warned of in `warnings` (and each theme looked in once).
  IconTheme(const std::string& name, std::vector<std::string>& warnings);

  // The file of the icon `icon` (a name, a name with an extension, or an
  // absolute path), drawn at 32 pixels or nearest; nullopt when none is found.
  std::optional<std::string> Find(std::string_view icon) const;

  // The directories looked in and the theme files read: when none of them
  // has changed, no icon found here has either.
  const std::vector<std::string>& LookedIn() const { return lookedIn_; }
  // The themes in the order they are looked in.
  const std::vector<std::string>& Themes() const { return themeNames_; }

 private:
  struct Directory {
    std::string path;  // relative to the theme's folder
    int size = 0;
    int scale = 1;
    enum class Kind { Fixed, Scalable, Threshold } kind = Kind::Threshold;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
  };
  struct Found {
    std::size_t directory;  // in its theme's directories
    std::string file;
  };
  struct Theme {
    std::string name;
    std::vector<Directory> directories;
    // Icon name -> every file of it, in the order the rules prefer
    // (directory, base directory, extension).
    std::map<std::string, std::vector<Found>, std::less<>> icons;
  };
  void Load(const std::string& name, std::vector<std::string>& chain, std::set<std::string>& seen,
            std::vector<std::string>& warnings);
  std::optional<std::string> FindInTheme(const Theme& theme, std::string_view name) const;
  std::optional<std::string> FindFallback(std::string_view name) const;

  std::vector<std::string> bases_;
  std::vector<Theme> themes_;
  std::vector<std::string> themeNames_;
  std::vector<std::string> lookedIn_;
  std::map<std::string, std::string, std::less<>> fallback_;
};

}  // namespace kestran::menu
