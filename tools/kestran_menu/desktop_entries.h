#pragma once
// The applications of the user's session: the desktop entries of
// $XDG_DATA_HOME/applications and each $XDG_DATA_DIRS/applications, read
// with GLib's key files and GIO's GDesktopAppInfo as the Desktop Entry
// rules say.
#include <string>
#include <vector>

namespace kestran::menu {

// The main categories an application's icon goes under, in the order the
// desktop shows them.
struct MainCategory {
  const char* name;     // as in Categories=
  const char* label;    // the category icon's label
  const char* menu;     // its sub-menu's file
  const char* icon;     // its icon in the theme: names, the first found taken
};
const std::vector<MainCategory>& MainCategories();

struct Application {
  std::string id;         // the desktop file ID (kde-foo.desktop for kde/foo.desktop)
  std::string file;       // the entry's path
  std::string name;       // Name in the user's language
  int category = -1;      // into MainCategories(), -1 for none
  std::string command;    // Exec, its field codes handled, quoted for /bin/sh -c
  bool terminal = false;  // Terminal=true
  std::string directory;  // Path=
  std::string icon;       // Icon=
};

struct ApplicationScan {
  std::vector<Application> applications;  // in no particular order
  std::vector<std::string> warnings;      // "ENTRY: why it was left out"
  std::vector<std::string> lookedIn;      // the folders and files read
};

// The entries shown: Type=Application, not Hidden or NoDisplay, shown in
// $XDG_CURRENT_DESKTOP (OnlyShowIn, NotShowIn), its TryExec and program
// found; a user's entry shadows a system one of the same ID.
ApplicationScan ScanApplications();

}  // namespace kestran::menu
