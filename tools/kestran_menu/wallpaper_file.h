#pragma once
// PAPER.ICN: one tile a record, and the stored choice of fixed wallpaper in
// the password field of record 1.
#include <optional>
#include <string>
#include <vector>

#include "tools/kestran_menu/menu_file.h"

namespace kestran::menu {

// Records holding the tiles, blank text fields, and the stored choice: the
// number left-aligned and padded with blanks, or four blanks for none.
MenuFile MakeWallpaperFile(const std::vector<TileImage>& tiles, std::optional<int> fixed);

// The stored choice as the shell reads it at start-up: a number from 1 to
// the tile count, else none (a random wallpaper each start).
std::optional<int> StoredChoice(const MenuFile& file);

// Whether every record's text fields are what MakeWallpaperFile writes, so
// that `paper build` can make the file again from its tiles.
bool IsPlainWallpaperFile(const MenuFile& file);

}  // namespace kestran::menu
