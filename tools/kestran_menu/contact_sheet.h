#pragma once
// A picture of every page of a menu file, each laid out as the desktop lays
// it: the icons in their slots with their frames and two-line labels.
#include <string>

#include "tools/kestran_menu/menu_file.h"

namespace kestran::menu {

// Pages beyond this many are left off the sheet (and the caller told).
inline constexpr std::size_t kMostSheetPages = 64;

// The sheet as PNG bytes in `png`. Returns an empty string on success, else
// the reason.
std::string EncodeContactSheet(const MenuFile& file, const std::string& title, std::string& png);

}  // namespace kestran::menu
