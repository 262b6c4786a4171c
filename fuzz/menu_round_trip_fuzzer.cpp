// kestran-menu's round trip on any bytes: a file that holds whole records
// (and at most one spare byte) is described, its pictures written, and the
// description built again; the bytes must come back the same. A file that is
// no menu must be refused, never described.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_rig.h"
#include "tools/kestran_menu/menu_description.h"
#include "tools/kestran_menu/menu_file.h"
#include "tools/kestran_menu/tile_picture.h"

using namespace kestran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  menu::MenuFile file;
  if (!menu::ParseMenuFile(bytes, file).empty()) {
    if (size > 0 && size % IconRecord::kSize <= 1) fuzz::Broken("a file of whole records was refused", static_cast<long>(size));
    return 0;
  }
  const std::filesystem::path& directory = fuzz::DriveDirectory();
  std::vector<std::string> iconPaths(file.records.size());
  for (std::size_t r = 0; r < file.records.size(); ++r) {
    if (!menu::HasTileHeader(file.records[r].image)) continue;
    iconPaths[r] = "icon-" + std::to_string(r + 1) + ".png";
    if (!menu::WriteTilePng((directory / iconPaths[r]).string(), file.records[r].image).empty()) {
      fuzz::Broken("a picture could not be written", static_cast<long>(r));
    }
  }
  const std::filesystem::path description = directory / "fuzz.toml";
  {
    std::ofstream out(description, std::ios::binary | std::ios::trunc);
    out << menu::DescribeMenu(file, iconPaths, "FUZZ.MNU");
  }
  menu::MenuFile again;
  menu::Diagnostics diagnostics;
  if (!menu::BuildFromDescription(description.string(), {}, again, diagnostics)) {
    for (const std::string& error : diagnostics.errors) std::fprintf(stderr, "%s\n", error.c_str());
    fuzz::Broken("the description of a menu file does not build", static_cast<long>(diagnostics.errors.size()));
  }
  if (menu::SerializeMenuFile(again) != bytes) fuzz::Broken("the round trip changed the bytes", static_cast<long>(size));
  return 0;
}
