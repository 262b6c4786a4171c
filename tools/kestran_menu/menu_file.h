#pragma once
// Icon menu files and wallpaper files as records in memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/menu_commands.h"
#include "state/types.h"

namespace kestran::menu {

// The most records the shell shows of one file (its size limit over 555).
inline constexpr std::size_t kMostIcons = 32471;
// Wallpaper numbers are signed 16-bit.
inline constexpr std::size_t kMostTiles = 32767;

// The largest files there is a use for: every record Kestran shows (or
// counts, for wallpaper) and the one spare byte it tolerates; a larger file
// is refused before it is read any further. Kestran itself reads a menu
// file no further than its size limit of 18,021,850 bytes, which ends
// inside record 32,472.
inline constexpr std::size_t kLargestMenuFile = kMostIcons * IconRecord::kSize + 1;       // 18,021,406
inline constexpr std::size_t kLargestWallpaperFile = kMostTiles * IconRecord::kSize + 1;  // 18,185,686

struct MenuFile {
  std::vector<IconRecord> records;
  std::optional<std::uint8_t> spareByte;  // the one byte after the last record the shell tolerates
  // The commands the records' targets cannot hold, by record number (from
  // 1): written to the command file beside the menu (desktop/menu_commands.h).
  std::map<std::uint32_t, MenuCommand> commands;
};

// Returns an empty string when the bytes are a sequence of whole records with
// at most one spare byte, else what is wrong with them.
std::string ParseMenuFile(std::string_view bytes, MenuFile& file);
std::string SerializeMenuFile(const MenuFile& file);

std::string_view FieldText(const std::array<char, 20>& field);
std::string_view FieldText(const std::array<char, 15>& field);
std::string_view FieldText(const std::array<char, 4>& field);

}  // namespace kestran::menu
