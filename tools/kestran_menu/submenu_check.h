#pragma once
// Whether the sub-menu an icon names is there, looked for where Kestran
// looks when the icon is opened: in the main menu's directory (the one
// named on Kestran's command line, whichever menu is showing), under the
// target's first 14 characters without trailing blanks and NULs, with no
// extension added; backslashes (or slashes) separate directories, ".."
// goes up one, and every part is found without regard to case, as DOS
// finds it. Kestran ends when the file is missing, empty or of a size that
// is no whole number of records, so each of those is worth a warning.
#include <filesystem>
#include <string>
#include <string_view>

namespace kestran::menu {

// Empty when the sub-menu is a usable menu file; else what is wrong, as a
// sentence that names the target and the directory looked in.
std::string CheckSubmenu(const std::filesystem::path& menuDirectory, std::string_view targetField);

}  // namespace kestran::menu
