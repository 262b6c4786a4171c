#pragma once
// The readable description of an icon menu file (TOML) and the file it
// stands for, in both directions.
//
//   [[icon]]                     one table per icon, in page order
//   icon = "pictures/tools.png"  the picture (any format gdk-pixbuf reads), relative to the description
//   fit = "contain"              a picture not square: its aspect kept (the default), or "fill"
//   label = "Tools sub-menu"     or label1 = "Tools" / label2 = "sub-menu"
//   submenu = "TOOLS.MNU"        or command = "DIR" (target = either)
//   password = "KEY"             up to 4 characters
//   terminal = true              the command wants a terminal
//   directory = "~/Films"        the command's working directory
//
// A command of up to 15 characters without a "." (and without terminal or
// directory) is the record's target as it stands. Any other command goes to
// the menu's command file (desktop/menu_commands.h) and the target holds its
// key; MenuFile::commands holds them both ways.
//
// A field the readable form cannot express is written raw as hex
// (image_raw, label_raw, target_raw, password_raw); `padding = "nul"` pads
// the text fields with NULs instead of blanks; top-level `spare_byte` is the
// one byte after the last record.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kestran_menu/menu_file.h"
#include "tools/kestran_menu/palette.h"

namespace kestran::menu {

struct Diagnostics {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

struct BuildOptions {
  Dither dither = Dither::None;
  // The main menu's directory, where Kestran looks for the sub-menus the
  // icons name; each one missing there is warned of. Not looked for when unset.
  std::optional<std::filesystem::path> menuDirectory;
  // Tiles already made, by the name an icon gives: taken instead of reading
  // a picture of that name (the icons a command has converted itself).
  const std::map<std::string, TileImage, std::less<>>* tiles = nullptr;
};

// No description is longer: dump writes at most about 1,250 bytes a record,
// some 41 MB for the 32,471 records Kestran shows.
inline constexpr std::size_t kLargestDescription = 64u << 20;

// Reads the description at `path`; every problem found goes to `diagnostics`,
// each message about a field or a setting beginning "PATH:LINE: ". Returns
// true when there is no error.
bool BuildFromDescription(const std::string& path, const BuildOptions& options, MenuFile& file,
                          Diagnostics& diagnostics);
// The same for the text of a description; `path` names it in the messages,
// and the pictures are found relative to its directory.
bool BuildFromText(std::string_view text, const std::string& path, const BuildOptions& options, MenuFile& file,
                   Diagnostics& diagnostics);

// The description of `file`. iconPaths[r] is the picture written for record
// r, as the description names it, or empty when its image is written raw.
std::string DescribeMenu(const MenuFile& file, const std::vector<std::string>& iconPaths, const std::string& source);

}  // namespace kestran::menu
