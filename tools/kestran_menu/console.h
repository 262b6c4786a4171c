#pragma once
// The messages of kestran-menu: "kestran-menu: TEXT", one a line, with
// whatever the text holds from files and descriptions escaped for the
// terminal (terminal_text.h).
#include <string>

#include "tools/kestran_menu/commands.h"

namespace kestran::menu {

void Tell(Console& console, const std::string& text);
void Warn(Console& console, const std::string& text);
// Tells the error and returns kBadInput.
int Fail(Console& console, const std::string& text);

// Whether "-" would put binary bytes on a terminal, which then obeys the
// control codes among them; told and refused, as compressors do.
bool RefusesBinaryOnTerminal(Console& console, const std::string& path, const char* what);

// A path of the standard output or a file: "-" reads "standard output".
std::string Shown(const std::string& path);

}  // namespace kestran::menu
