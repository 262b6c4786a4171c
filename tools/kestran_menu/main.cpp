// kestran-menu: makes and takes apart Kestran's icon menu files and wallpaper
// files. Exit codes: 0 done, 1 bad input (nothing written), 2 bad usage.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kestran_menu/contact_sheet.h"
#include "tools/kestran_menu/menu_description.h"
#include "tools/kestran_menu/output_file.h"
#include "tools/kestran_menu/tile_picture.h"
#include "tools/kestran_menu/wallpaper_file.h"

namespace {

using namespace kestran;
using namespace kestran::menu;
namespace fs = std::filesystem;

constexpr int kBadInput = 1;
constexpr int kBadUsage = 2;

int Fail(const std::string& message) {
  std::cerr << "kestran-menu: " << message << "\n";
  return kBadInput;
}

void Print(const Diagnostics& diagnostics) {
  for (const std::string& warning : diagnostics.warnings) std::cerr << "kestran-menu: warning: " << warning << "\n";
  for (const std::string& error : diagnostics.errors) std::cerr << "kestran-menu: " << error << "\n";
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = path + ": cannot open it";
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    reason = path + ": cannot read it";
    return std::nullopt;
  }
  return bytes.str();
}

bool ReadMenu(const std::string& path, MenuFile& file, std::string& reason) {
  std::optional<std::string> bytes = ReadWholeFile(path, reason);
  if (!bytes) return false;
  if (std::string problem = ParseMenuFile(*bytes, file); !problem.empty()) {
    reason = path + ": not a menu file: " + problem;
    return false;
  }
  return true;
}

// Settings of the commands.
struct BuildSettings {
  std::string description;
  std::string output;
  std::string dither = "none";
};
struct DumpSettings {
  std::string menu;
  std::string output;  // empty: standard output
  std::string icons;
  std::string sheet;
};
struct PaperBuildSettings {
  std::vector<std::string> tiles;
  std::string output;
  std::optional<int> fixed;
  std::string dither = "none";
};
struct PaperDumpSettings {
  std::string paper;
  std::string icons;
};

int RunBuild(const BuildSettings& settings) {
  Dither dither = Dither::None;
  ParseDither(settings.dither, dither);
  MenuFile file;
  Diagnostics diagnostics;
  const bool built = BuildFromDescription(settings.description, dither, file, diagnostics);
  Print(diagnostics);
  if (!built) return Fail("nothing written: " + std::to_string(diagnostics.errors.size()) + " error(s)");
  if (std::string reason = WriteBytesAtomically(settings.output, SerializeMenuFile(file)); !reason.empty()) {
    return Fail(settings.output + ": " + reason);
  }
  std::cerr << "kestran-menu: wrote " << settings.output << ": " << file.records.size() << " icon(s) on "
            << std::max<std::size_t>(1, (file.records.size() + 55) / 56) << " page(s)\n";
  return 0;
}

// The icons directory as the description names it: relative to the
// description's own directory where possible.
std::string NameFrom(const fs::path& descriptionDirectory, const fs::path& file) {
  std::error_code error;
  const fs::path relative = fs::relative(file, descriptionDirectory.empty() ? fs::path(".") : descriptionDirectory, error);
  return (error || relative.empty() ? file : relative).generic_string();
}

int RunDump(const DumpSettings& settings) {
  MenuFile file;
  std::string reason;
  if (!ReadMenu(settings.menu, file, reason)) return Fail(reason);
  const std::string stem = fs::path(settings.menu).stem().string();
  const fs::path descriptionDirectory = settings.output.empty() ? fs::path(".") : fs::path(settings.output).parent_path();
  const fs::path icons = settings.icons.empty() ? descriptionDirectory / (stem + "-icons") : fs::path(settings.icons);
  std::vector<std::string> iconPaths(file.records.size());
  bool anyPicture = false;
  for (std::size_t r = 0; r < file.records.size(); ++r) anyPicture |= HasTileHeader(file.records[r].image);
  std::error_code error;
  if (anyPicture && !fs::create_directories(icons, error) && error) return Fail(icons.string() + ": " + error.message());
  for (std::size_t r = 0; r < file.records.size(); ++r) {
    const IconRecord& record = file.records[r];
    if (!HasTileHeader(record.image)) {
      std::cerr << "kestran-menu: warning: icon " << r + 1
                << ": its image header is not 32x32; written raw as image_raw\n";
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%03zu.png", r + 1);
    const fs::path png = icons / name;
    if (std::string failure = WriteAtomically(png.string(), [&record](const std::string& temporary) {
          return WriteTilePng(temporary, record.image);
        });
        !failure.empty()) {
      return Fail(png.string() + ": " + failure);
    }
    iconPaths[r] = NameFrom(descriptionDirectory, png);
  }
  const std::string description = DescribeMenu(file, iconPaths, fs::path(settings.menu).filename().string());
  if (settings.output.empty()) {
    std::cout << description;
  } else if (std::string failure = WriteBytesAtomically(settings.output, description); !failure.empty()) {
    return Fail(settings.output + ": " + failure);
  }
  if (!settings.sheet.empty()) {
    const std::size_t pages = std::max<std::size_t>(1, (file.records.size() + 55) / 56);
    if (pages > kMostSheetPages) {
      std::cerr << "kestran-menu: warning: the contact sheet shows the first " << kMostSheetPages << " of " << pages
                << " pages\n";
    }
    if (std::string failure = WriteContactSheet(settings.sheet, file, fs::path(settings.menu).filename().string());
        !failure.empty()) {
      return Fail(settings.sheet + ": " + failure);
    }
  }
  if (file.records.size() > kMostIcons) {
    std::cerr << "kestran-menu: warning: " << settings.menu << " holds " << file.records.size()
              << " records; Kestran shows the first " << kMostIcons << "\n";
  }
  return 0;
}

int RunPaperBuild(const PaperBuildSettings& settings) {
  Dither dither = Dither::None;
  ParseDither(settings.dither, dither);
  if (settings.tiles.size() > kMostTiles) {
    return Fail(std::to_string(settings.tiles.size()) + " tiles; Kestran counts at most " +
                std::to_string(kMostTiles) + "; nothing written");
  }
  if (settings.fixed && (*settings.fixed < 1 || static_cast<std::size_t>(*settings.fixed) > settings.tiles.size() ||
                         *settings.fixed > 9999)) {
    return Fail("--fixed " + std::to_string(*settings.fixed) + ": there is no such tile (1 to " +
                std::to_string(std::min<std::size_t>(settings.tiles.size(), 9999)) + "); nothing written");
  }
  std::vector<TileImage> tiles;
  int errors = 0;
  for (std::size_t i = 0; i < settings.tiles.size(); ++i) {
    TileImage tile;
    bool scaled = false;
    const std::string& path = settings.tiles[i];
    if (std::string reason = TileFromPng(path, dither, tile, scaled); !reason.empty()) {
      std::cerr << "kestran-menu: tile " << i + 1 << ": " << path << ": " << reason << "\n";
      ++errors;
      continue;
    }
    if (scaled) std::cerr << "kestran-menu: warning: tile " << i + 1 << ": " << path << " is not 32x32 pixels; scaled to 32x32\n";
    tiles.push_back(tile);
  }
  if (errors > 0) return Fail("nothing written: " + std::to_string(errors) + " error(s)");
  const MenuFile file = MakeWallpaperFile(tiles, settings.fixed);
  if (std::string reason = WriteBytesAtomically(settings.output, SerializeMenuFile(file)); !reason.empty()) {
    return Fail(settings.output + ": " + reason);
  }
  std::cerr << "kestran-menu: wrote " << settings.output << ": " << tiles.size() << " tile(s), "
            << (settings.fixed ? "wallpaper " + std::to_string(*settings.fixed) + " fixed" : "a random wallpaper each start")
            << "\n";
  return 0;
}

int RunPaperDump(const PaperDumpSettings& settings) {
  MenuFile file;
  std::string reason;
  if (!ReadMenu(settings.paper, file, reason)) return Fail(reason);
  const std::optional<int> fixed = StoredChoice(file);
  std::cout << settings.paper << ": " << file.records.size() << " tile(s); "
            << (fixed ? "wallpaper " + std::to_string(*fixed) + " fixed" : "no wallpaper fixed (a random one each start)")
            << "\n";
  if (settings.icons.empty()) return 0;
  std::error_code error;
  if (!fs::create_directories(settings.icons, error) && error) return Fail(settings.icons + ": " + error.message());
  std::string rebuild = "kestran-menu paper build";
  // Numbers of one width, so that the shell's tile-*.png gives them in order.
  const int width = std::max<int>(2, static_cast<int>(std::to_string(file.records.size()).size()));
  for (std::size_t r = 0; r < file.records.size(); ++r) {
    std::string number = std::to_string(r + 1);
    number.insert(0, static_cast<std::size_t>(width) - std::min(number.size(), static_cast<std::size_t>(width)), '0');
    const fs::path png = fs::path(settings.icons) / ("tile-" + number + ".png");
    if (std::string failure = WriteAtomically(png.string(), [&file, r](const std::string& temporary) {
          return WriteTilePng(temporary, file.records[r].image);
        });
        !failure.empty()) {
      return Fail(png.string() + ": " + failure);
    }
    if (file.records.size() <= 12) rebuild += " " + png.string();
  }
  if (file.records.size() > 12) rebuild += " " + (fs::path(settings.icons) / "tile-*.png").string();
  if (fixed) rebuild += " --fixed " + std::to_string(*fixed);
  std::cout << "tiles written to " << settings.icons << "; to make the file again:\n  " << rebuild << " -o PAPER.ICN\n";
  if (!IsPlainWallpaperFile(file)) {
    std::cout << "(its text fields hold more than blanks and the stored choice: for an exact copy use "
                 "kestran-menu dump and build)\n";
  }
  return 0;
}

const char* const kDitherHelp = "none (nearest colour, the default), ordered (4x4 Bayer) or diffusion (Floyd-Steinberg)";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Makes Kestran's icon menu files (.MNU) from a TOML description and PNG pictures, takes\n"
      "them apart again, and makes and takes apart the wallpaper file PAPER.ICN. Pictures become\n"
      "the 16 VGA colours: each pixel the nearest palette colour by RGB distance, unless --dither\n"
      "says otherwise. Exit codes: 0 done, 1 bad input (no file written), 2 bad usage.\n"
      "See man kestran-menu.",
      "kestran-menu"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "kestran-menu " KESTRAN_VERSION);

  BuildSettings build;
  CLI::App* buildCommand = app.add_subcommand("build", "Make an icon menu file from a TOML description");
  buildCommand->add_option("MENU.toml", build.description, "The description: [[icon]] tables in page order")
      ->type_name("")
      ->required();
  buildCommand->add_option("-o,--output", build.output, "The menu file to write, such as MAIN.MNU")->type_name("FILE")->required();
  buildCommand->add_option("--dither", build.dither, kDitherHelp)->type_name("HOW")->check(CLI::IsMember({"none", "ordered", "diffusion"}));
  buildCommand->footer(
      "Each [[icon]] has:\n"
      "  icon = \"FILE.png\"      relative to the description; other sizes than 32x32 are scaled\n"
      "  label = \"...\"          up to 20 characters, split at a blank into two lines of 10 where\n"
      "                         it fits, else cut 10 + 10; or label1 = \"...\" and label2 = \"...\"\n"
      "  command = \"DIR\"        up to 15 characters, no \".\"; or submenu = \"TOOLS.MNU\" (with a\n"
      "                         \".\"), or target = either\n"
      "  password = \"KEY\"       up to 4 characters\n"
      "Text is UTF-8 and is stored as code page 437.");

  DumpSettings dump;
  CLI::App* dumpCommand = app.add_subcommand("dump", "Write the description and PNG pictures of an icon menu file");
  dumpCommand->add_option("MAIN.MNU", dump.menu, "The menu file")->type_name("")->required();
  dumpCommand->add_option("-o,--output", dump.output, "The TOML description to write (default: standard output)")->type_name("FILE");
  dumpCommand->add_option("--icons", dump.icons, "Where the icons go as NNN.png (default: STEM-icons beside the description)")->type_name("DIR");
  dumpCommand->add_option("--sheet", dump.sheet, "Also write a contact sheet: a PNG of every page as the desktop lays it out")->type_name("FILE");
  dumpCommand->footer("Building the description written gives the same bytes again; fields the readable\n"
                      "form cannot express are written raw as hex.");

  CLI::App* paperCommand = app.add_subcommand("paper", "Make or take apart the wallpaper file PAPER.ICN");
  paperCommand->require_subcommand(1);
  PaperBuildSettings paperBuild;
  CLI::App* paperBuildCommand = paperCommand->add_subcommand("build", "Make PAPER.ICN from tile pictures, in order");
  paperBuildCommand->add_option("TILE.png", paperBuild.tiles, "The tiles (32x32; other sizes are scaled)")
      ->type_name("")
      ->required();
  paperBuildCommand->add_option("-o,--output", paperBuild.output, "The wallpaper file to write (PAPER.ICN)")->type_name("FILE")->required();
  paperBuildCommand->add_option("--fixed", paperBuild.fixed,
                                "Store tile N as the fixed wallpaper (default: none, a random one at each start)")
      ->type_name("N");
  paperBuildCommand->add_option("--dither", paperBuild.dither, kDitherHelp)->type_name("HOW")
      ->check(CLI::IsMember({"none", "ordered", "diffusion"}));
  PaperDumpSettings paperDump;
  CLI::App* paperDumpCommand = paperCommand->add_subcommand("dump", "Tell what PAPER.ICN holds and write its tiles");
  paperDumpCommand->add_option("PAPER.ICN", paperDump.paper, "The wallpaper file")->type_name("")->required();
  paperDumpCommand->add_option("--icons", paperDump.icons, "Write the tiles there as tile-NN.png")->type_name("DIR");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : kBadUsage;
  }
  if (buildCommand->parsed()) return RunBuild(build);
  if (dumpCommand->parsed()) return RunDump(dump);
  if (paperBuildCommand->parsed()) return RunPaperBuild(paperBuild);
  return RunPaperDump(paperDump);
}
