#pragma once
// Menus that a command makes itself (apps, folder): planned as icons with
// names, tiles and what they run, described in TOML and built as `build`
// builds a description, all of them written at once or none.
#include <map>
#include <string>
#include <vector>

#include "state/types.h"
#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/menu_description.h"

namespace kestran::menu {

struct PlannedIcon {
  std::string name;       // UTF-8, split into the label's two lines
  std::string tile;       // a key of the tiles made
  std::string command;    // what it runs (/bin/sh -c), or
  std::string submenu;    // the menu it opens
  bool terminal = false;  // run in a terminal window
  std::string directory;  // the command's working directory
};

struct PlannedMenu {
  std::string file;  // such as MAIN.MNU
  std::vector<PlannedIcon> icons;
};

// A name as the label's two lines of 10 characters: split at the last
// blank that lets the first line hold whole words, else cut after the
// tenth; what the second line cannot hold is left off.
struct NameLines {
  std::string first;
  std::string second;
};
NameLines SplitName(const std::string& utf8);

// The TOML description of one planned menu.
std::string DescribePlannedMenu(const PlannedMenu& menu);

// Builds every planned menu into `directory` with the tiles made, each
// menu's messages in `diagnostics`; the outputs are written all at once
// (none when any fails). Returns kDone or kBadInput.
int WritePlannedMenus(const std::vector<PlannedMenu>& menus, const std::map<std::string, TileImage, std::less<>>& tiles,
                      const std::string& directory, Console& console);

}  // namespace kestran::menu
