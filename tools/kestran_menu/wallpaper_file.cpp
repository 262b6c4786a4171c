/*
 * Builds a menu file from tiles, reads the fixed choice back from the first record, and tests
 * whether a file survives that round trip unchanged.
 */
#include "tools/kestran_menu/wallpaper_file.h"

#include <cstring>

#include "tools/kestran_menu/record_text.h"

namespace kestran::menu {

MenuFile MakeWallpaperFile(const std::vector<TileImage>& tiles, std::optional<int> fixed) {
  MenuFile file;
  for (const TileImage& tile : tiles) {
    IconRecord record;
    record.image = tile;
    record.label.fill(' ');
    record.target.fill(' ');
    record.password.fill(' ');
    file.records.push_back(record);
  }
  // With no tiles there is no record to hold the choice, so it is dropped.
  if (fixed && !file.records.empty()) {
    // Cut to four characters to fit the field: 12345 would be stored as 1234.
    const std::string number = std::to_string(*fixed).substr(0, 4);
    std::memcpy(file.records[0].password.data(), number.data(), number.size());
  }
  return file;
}

std::optional<int> StoredChoice(const MenuFile& file) {
  if (file.records.empty()) return std::nullopt;
  std::string_view text = FieldText(file.records[0].password);
  // The shell strips blanks on both sides and reads a signed decimal number.
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    // A blank between digits, as in "1 2", also means no choice.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || static_cast<std::size_t>(value) > file.records.size()) return std::nullopt;
  return value;
}

bool IsPlainWallpaperFile(const MenuFile& file) {
  if (file.spareByte) return false;
  std::vector<TileImage> tiles;
  for (const IconRecord& record : file.records) tiles.push_back(record.image);
  const MenuFile again = MakeWallpaperFile(tiles, StoredChoice(file));
  // Comparing bytes catches odd spellings: "03" reads as 3 but is rewritten as "3" and three
  // blanks, so the result is false.
  return SerializeMenuFile(again) == SerializeMenuFile(file);
}

}  // namespace kestran::menu
