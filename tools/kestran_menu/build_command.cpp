// kestran-menu build: a menu file from its description.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "desktop/menu_commands.h"
#include "pc/dos_names.h"

#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/console.h"
#include "tools/kestran_menu/menu_description.h"
#include "tools/kestran_menu/output_set.h"

namespace kestran::menu {

int RunBuild(const BuildSettings& settings, Console& console) {
  // Asked first, so a refusal costs no work and comes before any message about the description.
  if (RefusesBinaryOnTerminal(console, settings.output, "a menu file")) return kBadUsage;
  BuildOptions options;
  ParseDither(settings.dither, options.dither);
  options.menuDirectory =
      settings.menuDirectory.empty() ? DirectoryBeside(settings.output) : std::filesystem::path(settings.menuDirectory);
  MenuFile file;
  Diagnostics diagnostics;
  const bool built = BuildFromDescription(settings.description, options, file, diagnostics);
  // Warnings are told whether or not the build succeeded, and ahead of the errors.
  for (const std::string& warning : diagnostics.warnings) Warn(console, warning);
  for (const std::string& error : diagnostics.errors) Tell(console, error);
  if (!built) return Fail(console, "nothing written: " + std::to_string(diagnostics.errors.size()) + " error(s)");
  // The menu and its command file are gathered here and written by the one Commit below, so the
  // returns in between leave neither of them behind.
  OutputSet outputs(console.standardOutput);
  outputs.Add(settings.output, SerializeMenuFile(file));
  if (!file.commands.empty()) {
    // Kestran finds the commands beside the menu, so they need its name.
    const std::string commandFile = CommandFileName(settings.output);
    struct stat info = {};
    // A path that can't be looked up, such as a file yet to be made, is not in place. A pipe or a
    // device is: it has no place beside it for a second file. stat follows links, so a link to a
    // regular file passes.
    const bool inPlace = settings.output == "-" || (stat(settings.output.c_str(), &info) == 0 && !S_ISREG(info.st_mode));
    if (inPlace) {
      return Fail(console, "nothing written: " + std::to_string(file.commands.size()) +
                               " command(s) need a command file beside the menu; write the menu to a file "
                               "(-o MAIN.MNU)");
    }
    // Names that differ only in case count as one here, so the commands can't take the place of
    // the menu.
    if (pc::dos_names::SameIgnoringCase(commandFile, settings.output)) {
      return Fail(console, "nothing written: the menu's command file would be " + Shown(commandFile) +
                               " itself; give the menu another extension (such as .MNU)");
    }
    outputs.Add(commandFile, WriteCommandFile(file.commands));
  }
  if (std::string failure = outputs.Commit(); !failure.empty()) return Fail(console, failure);
  // A page holds 56 icons and the division rounds up: 56 icons give 111 / 56 = 1 page, 57 give 112
  // / 56 = 2. An empty menu still counts as one page.
  Tell(console, "wrote " + Shown(settings.output) + ": " + std::to_string(file.records.size()) + " icon(s) on " +
                    std::to_string(std::max<std::size_t>(1, (file.records.size() + 55) / 56)) + " page(s)");
  if (!file.commands.empty()) {
    Tell(console, "wrote " + Shown(CommandFileName(settings.output)) + ": the commands of " +
                      std::to_string(file.commands.size()) + " icon(s)");
  }
  return kDone;
}

}  // namespace kestran::menu
