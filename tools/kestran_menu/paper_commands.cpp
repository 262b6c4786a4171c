// kestran-menu paper build and paper dump: PAPER.ICN from tiles, and what
// it holds.
#include <algorithm>
#include <filesystem>

#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/console.h"
#include "tools/kestran_menu/input_file.h"
#include "tools/kestran_menu/output_set.h"
#include "tools/kestran_menu/terminal_text.h"
#include "tools/kestran_menu/tile_picture.h"
#include "tools/kestran_menu/wallpaper_file.h"

namespace kestran::menu {

namespace fs = std::filesystem;

// Settings are checked first, then every picture is converted, and only then is the output opened,
// so a refusal at any step leaves an existing file as it was.
int RunPaperBuild(const PaperBuildSettings& settings, Console& console) {
  if (RefusesBinaryOnTerminal(console, settings.output, "a wallpaper file")) return kBadUsage;
  Dither dither = Dither::None;
  ParseDither(settings.dither, dither);
  if (settings.tiles.size() > kMostTiles) {
    return Fail(console, std::to_string(settings.tiles.size()) + " tiles; Kestran counts at most " +
                             std::to_string(kMostTiles) + "; nothing written");
  }
  // The test for less than 1 must come first: a negative number cast to size_t would be huge. With
  // 12 tiles, 13 is refused.
  if (settings.fixed && (*settings.fixed < 1 || static_cast<std::size_t>(*settings.fixed) > settings.tiles.size() ||
                         *settings.fixed > 9999)) {
    return Fail(console, "--fixed " + std::to_string(*settings.fixed) + ": there is no such tile (1 to " +
                             std::to_string(std::min<std::size_t>(settings.tiles.size(), 9999)) + "); nothing written");
  }
  std::vector<TileImage> tiles;
  int errors = 0;
  for (std::size_t i = 0; i < settings.tiles.size(); ++i) {
    TileImage tile;
    bool scaled = false;
    const std::string& path = settings.tiles[i];
    // Fit::Fill gives up the aspect, so a 64x32 picture is squeezed to cover the whole tile.
    if (std::string reason = TileFromPicture(path, dither, Fit::Fill, tile, scaled); !reason.empty()) {
      Tell(console, "tile " + std::to_string(i + 1) + ": " + path + ": " + reason);
      ++errors;
      // Goes on after a bad picture so that one run reports them all. `tiles` is then shorter than
      // the list given, and the check after the loop keeps it from being used.
      continue;
    }
    if (scaled) Warn(console, "tile " + std::to_string(i + 1) + ": " + path + " is not 32x32 pixels; scaled to 32x32");
    tiles.push_back(tile);
  }
  if (errors > 0) return Fail(console, "nothing written: " + std::to_string(errors) + " error(s)");
  // No picture was skipped if this is reached, so the number checked against settings.tiles still
  // names the same tile.
  const MenuFile file = MakeWallpaperFile(tiles, settings.fixed);
  OutputSet outputs(console.standardOutput);
  outputs.Add(settings.output, SerializeMenuFile(file));
  if (std::string failure = outputs.Commit(); !failure.empty()) return Fail(console, failure);
  Tell(console, "wrote " + Shown(settings.output) + ": " + std::to_string(tiles.size()) + " tile(s), " +
                    (settings.fixed ? "wallpaper " + std::to_string(*settings.fixed) + " fixed"
                                    : std::string("a random wallpaper each start")));
  return kDone;
}

// Builds the report and any pictures in memory and hands them to one OutputSet, so a failure
// before Commit prints no report and makes no directory.
int RunPaperDump(const PaperDumpSettings& settings, Console& console) {
  std::string reason;
  const std::optional<std::string> bytes = ReadInput(
      settings.paper,
      {kLargestWallpaperFile, "more than a wallpaper file holds (32,767 tiles, all Kestran counts, and a spare byte)"},
      reason);
  if (!bytes) return Fail(console, reason);
  MenuFile file;
  // Wallpaper files have the same records as icon menus, so the menu parser serves for both.
  if (std::string problem = ParseMenuFile(*bytes, file); !problem.empty()) {
    return Fail(console, settings.paper + ": not a wallpaper file: " + problem);
  }
  // Empty when the file fixes no wallpaper; the report and the rebuild command both depend on it.
  const std::optional<int> fixed = StoredChoice(file);
  // The report goes to standard output, which may be a terminal: the names
  // in it are escaped as the messages are.
  std::string report = ForTerminal(settings.paper) + ": " + std::to_string(file.records.size()) + " tile(s); " +
                       (fixed ? "wallpaper " + std::to_string(*fixed) + " fixed"
                              : std::string("no wallpaper fixed (a random one each start)")) +
                       "\n";
  OutputSet outputs(console.standardOutput);
  if (!settings.icons.empty()) {
    outputs.AddDirectory(settings.icons);
    std::string rebuild = "kestran-menu paper build";
    // Numbers of one width, so that the shell's tile-*.png gives them in order.
    const std::size_t width = std::max<std::size_t>(2, std::to_string(file.records.size()).size());
    for (std::size_t r = 0; r < file.records.size(); ++r) {
      std::string number = std::to_string(r + 1);
      // Pads with zeros to the common width, at least two digits: 5 of 9 tiles is tile-05, 7 of
      // 150 is tile-007. Unpadded, the shell would sort tile-10 before tile-2 and the rebuilt file
      // would have its tiles in another order.
      number.insert(0, width - std::min(number.size(), width), '0');
      const fs::path png = fs::path(settings.icons) / ("tile-" + number + ".png");
      std::string picture;
      if (std::string failure = EncodeTilePng(file.records[r].image, picture); !failure.empty()) {
        return Fail(console, png.string() + ": " + failure);
      }
      outputs.Add(png.string(), std::move(picture));
      // Up to 12 tiles are named one by one; from 13 on the pattern below stands for them all.
      if (file.records.size() <= 12) rebuild += " " + png.string();
    }
    if (file.records.size() > 12) rebuild += " " + (fs::path(settings.icons) / "tile-*.png").string();
    if (fixed) rebuild += " --fixed " + std::to_string(*fixed);
    report += "tiles written to " + ForTerminal(settings.icons) + "; to make the file again:\n  " +
              ForTerminal(rebuild) + " -o PAPER.ICN\n";
    // The pictures carry only the images, so anything else in the text fields would be lost by the
    // rebuild command.
    if (!IsPlainWallpaperFile(file)) {
      report += "(its text fields hold more than blanks and the stored choice: for an exact copy use "
                "kestran-menu dump and build)\n";
    }
  }
  // Commit writes the tiles' temporary files before standard output, whatever the order of Add, so
  // a tile that cannot be written stops the report too.
  outputs.Add("-", std::move(report));
  if (std::string failure = outputs.Commit(); !failure.empty()) return Fail(console, failure);
  return kDone;
}

}  // namespace kestran::menu
