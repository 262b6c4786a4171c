#pragma once
// A desktop entry's Exec line as the Desktop Entry rules read it, and the
// command that runs it through /bin/sh -c.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestran::menu {

// What the field codes %i, %c and %k stand for.
struct ExecFields {
  std::string icon;      // the entry's Icon, for %i (--icon ICON)
  std::string name;      // its Name in the user's language, for %c
  std::string location;  // the entry's file, for %k
};

// The arguments of `exec` (the value after the key file's own escapes):
// separated by blanks, an argument in double quotes taken whole with \",
// \`, \$ and \\ inside it; %f %F %u %U dropped (no file is given), %i %c %k
// expanded, %% a percent sign, the deprecated %d %D %n %N %v %m removed.
// Nullopt, with `problem` saying why, for a line the rules do not allow.
std::optional<std::vector<std::string>> ParseExec(std::string_view exec, const ExecFields& fields,
                                                  std::string& problem);

// The words quoted for /bin/sh, so that `sh -c` runs exactly these
// arguments: a word of plain characters as it is, any other in single
// quotes.
std::string ShellCommand(const std::vector<std::string>& words);

// One word quoted for /bin/sh in the same way.
std::string ShellQuote(std::string_view word);

}  // namespace kestran::menu
