/*
 * Writes messages to the console's stream, one a line behind the program's name, with the text
 * passed through MessageText. Fail goes through Tell and hands back the exit code for the caller
 * to return.
 */
#include "tools/kestran_menu/console.h"

#include <unistd.h>

#include <ostream>

#include "tools/kestran_menu/terminal_text.h"

namespace kestran::menu {

void Tell(Console& console, const std::string& text) {
  console.messages << "kestran-menu: " << MessageText(text) << "\n";
}

void Warn(Console& console, const std::string& text) {
  console.messages << "kestran-menu: warning: " << MessageText(text) << "\n";
}

int Fail(Console& console, const std::string& text) {
  Tell(console, text);
  return kBadInput;
}

bool RefusesBinaryOnTerminal(Console& console, const std::string& path, const char* what) {
  // Only "-" is looked at: a path that names a terminal device is not refused.
  if (path != "-" || isatty(console.standardOutput) == 0) return false;
  Tell(console, std::string("standard output is a terminal: ") + what + " goes to a file (-o FILE) or a pipe");
  return true;
}

std::string Shown(const std::string& path) { return path == "-" ? std::string("standard output") : path; }

}  // namespace kestran::menu
