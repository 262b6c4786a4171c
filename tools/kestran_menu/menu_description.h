#pragma once
// The readable description of an icon menu file (TOML) and the file it
// stands for, in both directions.
//
//   [[icon]]                     one table per icon, in page order
//   icon = "pictures/tools.png"  the picture, relative to the description
//   label = "Tools sub-menu"     or label1 = "Tools" / label2 = "sub-menu"
//   submenu = "TOOLS.MNU"        or command = "DIR" (target = either)
//   password = "KEY"             up to 4 characters
//
// A field the readable form cannot express is written raw as hex
// (image_raw, label_raw, target_raw, password_raw); `padding = "nul"` pads
// the text fields with NULs instead of blanks; top-level `spare_byte` is the
// one byte after the last record.
#include <string>
#include <vector>

#include "tools/kestran_menu/menu_file.h"
#include "tools/kestran_menu/palette.h"

namespace kestran::menu {

struct Diagnostics {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Reads the description at `path`; every problem found goes to `diagnostics`.
// Returns true when there is no error.
bool BuildFromDescription(const std::string& path, Dither dither, MenuFile& file, Diagnostics& diagnostics);

// The description of `file`. iconPaths[r] is the picture written for record
// r, as the description names it, or empty when its image is written raw.
std::string DescribeMenu(const MenuFile& file, const std::vector<std::string>& iconPaths, const std::string& source);

}  // namespace kestran::menu
