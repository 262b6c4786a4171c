// kestran-menu: makes and takes apart Kestran's icon menu files and wallpaper
// files. Exit codes: 0 done, 1 bad input or an output that cannot be written
// (nothing written), 2 bad usage.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/terminal_text.h"

namespace {

using namespace kestran::menu;

// A standard descriptor closed when the program starts would be taken by the
// next file opened, and what is meant for standard output or the messages
// would land in it: standard input and the messages are held by /dev/null
// instead, standard output by the read end of a pipe of its own, which no
// write reaches and which an output named through it (-o /dev/stdout) is
// known by (OutputSet). Returns whether standard output was among them, so
// that writing to it still fails.
bool HoldClosedStandardDescriptors() {
  bool outputClosed = false;
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (descriptor == STDOUT_FILENO) {
      outputClosed = true;
      int ends[2];
      if (pipe(ends) == 0) {
        if (ends[0] != STDOUT_FILENO) {
          dup2(ends[0], STDOUT_FILENO);
          close(ends[0]);
        }
        if (ends[1] != STDOUT_FILENO) close(ends[1]);
        continue;
      }
    }
    const int held = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != descriptor) close(held);
  }
  return outputClosed;
}

// Where std::cout writes while standard output is closed from the start:
// any write fails (the default overflow refuses it), a flush does not.
// std::cout gets its own buffer back when this goes, before the C++ library
// flushes it at the program's end.
class ClosedOutput : public std::streambuf {
 public:
  ClosedOutput() : original_(std::cout.rdbuf(this)) {}
  ~ClosedOutput() override { std::cout.rdbuf(original_); }
  ClosedOutput(const ClosedOutput&) = delete;
  ClosedOutput& operator=(const ClosedOutput&) = delete;

 private:
  std::streambuf* original_;
};

// Standard output's last buffered bytes and its close can fail too (a full
// disk, /dev/full): a run whose output did not arrive does not end 0. A
// standard output closed from the start fails only where something was
// written to it.
int FinishStandardOutput(int code, bool outputClosed) {
  errno = 0;
  std::cout.flush();
  bool failed = !std::cout;
  int error = failed ? (outputClosed ? EBADF : errno) : 0;
  // The descriptor is closed, not the stream, which the C++ library still
  // flushes (with nothing left in it) at the end.
  if (!outputClosed && (std::fflush(stdout) != 0 || close(STDOUT_FILENO) != 0)) {
    if (!failed) error = errno;
    failed = true;
  }
  if (!failed) return code;
  std::cerr << "kestran-menu: standard output: " << (error != 0 ? std::strerror(error) : "cannot write it") << "\n";
  return code == kDone ? kBadInput : code;
}

const char* const kDitherHelp = "none (nearest colour, the default), ordered (4x4 Bayer), diffusion (Floyd-Steinberg) or icon (flat areas kept flat)";
const char* const kIconModeHelp = "The colour mode: icon (the default), none, ordered or diffusion";
const std::vector<std::string> kModes = {"none", "ordered", "diffusion", "icon"};

}  // namespace

int main(int argc, char** argv) {
  const bool outputClosed = HoldClosedStandardDescriptors();
  std::optional<ClosedOutput> closedOutput;
  if (outputClosed) closedOutput.emplace();
  CLI::App app{
      "Makes Kestran's icon menu files (.MNU) from a TOML description and pictures, from the\n"
      "applications of your session or from a folder of files; takes them apart again; and makes\n"
      "and takes apart the wallpaper file PAPER.ICN. Pictures (any format gdk-pixbuf reads) become\n"
      "the 16 VGA colours: each pixel the nearest palette colour by RGB distance, unless --dither\n"
      "says otherwise. An output \"-\" is standard output. Exit codes: 0 done, 1 bad input or an\n"
      "output that cannot be written (no file written), 2 bad usage.\n"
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
  buildCommand->add_option("--menu-directory", build.menuDirectory,
                           "The main menu's directory, where Kestran looks for sub-menus (default: the menu file's)")
      ->type_name("DIR");
  buildCommand->add_option("--dither", build.dither, kDitherHelp)->type_name("HOW")->check(CLI::IsMember(kModes));
  buildCommand->footer(
      "Each [[icon]] has:\n"
      "  icon = \"FILE.png\"      relative to the description, PNG, SVG, XPM, JPEG or any picture\n"
      "                         gdk-pixbuf reads; other sizes than 32x32 are scaled\n"
      "  fit = \"contain\"        a picture that is not square keeps its aspect (the default), or\n"
      "                         \"fill\" stretches it to 32x32\n"
      "  label = \"...\"          up to 20 characters, split at a blank into two lines of 10 where\n"
      "                         it fits, else cut 10 + 10; or label1 = \"...\" and label2 = \"...\"\n"
      "  command = \"...\"        any length; one of up to 15 characters without a \".\" is the\n"
      "                         record's target, any other goes to the command file beside the\n"
      "                         menu (MAIN.CMD) and the target holds its key\n"
      "  terminal = true        the command runs in a terminal window where there is no terminal\n"
      "  directory = \"...\"      the command's working directory\n"
      "  submenu = \"TOOLS.MNU\"  another menu (with a \".\"), or target = either as it stands\n"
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
      ->check(CLI::IsMember(kModes));
  PaperDumpSettings paperDump;
  CLI::App* paperDumpCommand = paperCommand->add_subcommand("dump", "Tell what PAPER.ICN holds and write its tiles");
  paperDumpCommand->add_option("PAPER.ICN", paperDump.paper, "The wallpaper file")->type_name("")->required();
  paperDumpCommand->add_option("--icons", paperDump.icons, "Write the tiles there as tile-NN.png")->type_name("DIR");

  AppsSettings apps;
  CLI::App* appsCommand = app.add_subcommand("apps", "Make a desktop of the applications of your session");
  appsCommand->add_option("-o,--output", apps.output, "The folder of MAIN.MNU and its sub-menus")->type_name("DIR")->required();
  appsCommand->add_option("--icon-theme", apps.iconTheme, "The icon theme (default: your GTK one, else hicolor)")->type_name("NAME");
  appsCommand->add_option("--dither", apps.dither, kIconModeHelp)->type_name("HOW")->check(CLI::IsMember(kModes));
  appsCommand->add_option("--cache", apps.cache, "Where converted icons are kept (default: ~/.cache/kestran/icons; none)")->type_name("DIR");
  appsCommand->add_flag("--always", apps.always, "Build even when nothing has changed since the last run");
  appsCommand->add_flag("-v,--verbose", apps.verbose, "Say so when nothing has changed");
  appsCommand->footer(
      "The desktop entries of $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/applications that your\n"
      "session shows, one icon each, with its name in your language and its icon from the theme.\n"
      "More than ten applications go into one sub-menu per main category. A run that finds nothing\n"
      "changed since the last writes nothing; an entry that cannot be used is warned of and left out.");

  FolderSettings folder;
  CLI::App* folderCommand = app.add_subcommand("folder", "Make a desktop of the files in a folder, one icon each");
  folderCommand->add_option("SRC", folder.source, "The folder; its sub-folders become sub-menus")->type_name("")->required();
  folderCommand->add_option("-o,--output", folder.output, "The folder of MAIN.MNU and its sub-menus")->type_name("DIR")->required();
  folderCommand->add_option("--match", folder.match, "Only files whose name matches GLOB (* and ?; may be given again)")->type_name("GLOB");
  folderCommand->add_option("--command", folder.command, "The command for a file: {} becomes its absolute path, quoted for the shell")
      ->type_name("TEMPLATE")->required();
  folderCommand->add_option("--icon-theme", folder.iconTheme, "The icon theme for files without a picture")->type_name("NAME");
  folderCommand->add_option("--dither", folder.dither, kIconModeHelp)->type_name("HOW")->check(CLI::IsMember(kModes));
  folderCommand->add_option("--cache", folder.cache, "Where converted pictures are kept (as for apps)")->type_name("DIR");
  folderCommand->footer(
      "The label is the file's name without its extension; the picture is the picture beside it\n"
      "with the same name (Doom 2.png for Doom 2.wad), else the icon of its content type.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // The parser's complaints quote the words given, which may hold control
    // characters: escaped as every other message is.
    std::ostringstream help;
    std::ostringstream complaint;
    const int code = app.exit(error, help, complaint);
    std::cout << help.str();
    std::istringstream lines(complaint.str());
    for (std::string line; std::getline(lines, line);) std::cerr << MessageText(line) << "\n";
    return FinishStandardOutput(code == 0 ? kDone : kBadUsage, outputClosed);
  }
  Console console{std::cerr, outputClosed ? -1 : STDOUT_FILENO};
  int code = kDone;
  if (buildCommand->parsed()) code = RunBuild(build, console);
  else if (dumpCommand->parsed()) code = RunDump(dump, console);
  else if (paperBuildCommand->parsed()) code = RunPaperBuild(paperBuild, console);
  else if (appsCommand->parsed()) {
    apps.progress = isatty(STDERR_FILENO) != 0;
    code = RunApps(apps, console);
  } else if (folderCommand->parsed()) code = RunFolder(folder, console);
  else code = RunPaperDump(paperDump, console);
  return FinishStandardOutput(code, outputClosed);
}
