#pragma once
// The commands of kestran-menu, as procedures that the command line,
// the tests and the fuzz targets call. Each returns the exit code: 0 done,
// 1 bad input or an output that could not be written (nothing is left
// behind), 2 bad usage (the command line's own).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestran::menu {

inline constexpr int kDone = 0;
inline constexpr int kBadInput = 1;
inline constexpr int kBadUsage = 2;

// Where a command's messages go (one a line, escaped for a terminal) and
// the descriptor that "-" and paper dump's report write to.
struct Console {
  std::ostream& messages;
  int standardOutput;
};

struct BuildSettings {
  std::string description = {};
  std::string output = {};  // "-": standard output
  std::string dither = "none";
  // Where Kestran looks for the sub-menus (the main menu's directory);
  // default: the directory of the menu written.
  std::string menuDirectory = {};
};
struct DumpSettings {
  std::string menu = {};
  std::string output = {};  // empty or "-": standard output
  std::string icons = {};
  std::string sheet = {};
};
struct PaperBuildSettings {
  std::vector<std::string> tiles = {};
  std::string output = {};
  std::optional<int> fixed = {};
  std::string dither = "none";
};
struct PaperDumpSettings {
  std::string paper = {};
  std::string icons = {};
};

struct AppsSettings {
  std::string output = {};     // the folder of MAIN.MNU and its sub-menus
  std::string iconTheme = {};  // default: the user's GTK setting, else hicolor
  std::string dither = "icon";
  std::string cache = {};      // default: $XDG_CACHE_HOME/kestran/icons; "none" keeps nothing
  bool always = false;         // build even when nothing has changed
  bool progress = false;       // a progress line (on a terminal)
  bool verbose = false;
};
struct FolderSettings {
  std::string source = {};
  std::string output = {};
  std::vector<std::string> match = {};  // globs of the files' names; default: every file
  std::string command = {};             // {} is the file's absolute path, quoted for the shell
  std::string iconTheme = {};
  std::string dither = "icon";
  std::string cache = {};
};

int RunBuild(const BuildSettings& settings, Console& console);
int RunDump(const DumpSettings& settings, Console& console);
int RunPaperBuild(const PaperBuildSettings& settings, Console& console);
int RunPaperDump(const PaperDumpSettings& settings, Console& console);
int RunApps(const AppsSettings& settings, Console& console);
int RunFolder(const FolderSettings& settings, Console& console);

}  // namespace kestran::menu
