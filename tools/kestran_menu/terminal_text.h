#pragma once
// Text on its way to a terminal: what a description, a file name or a label
// holds is shown, never obeyed. Control characters (C0, DEL, C1), the marks
// that reorder a line (bidirectional overrides and isolates, line and
// paragraph separators) and bytes that are no UTF-8 are written as escapes:
// "\x1b" for ESC, "\u009b" for CSI, "\xff" for a stray byte. Everything else,
// backslashes included, passes unchanged.
#include <string>
#include <string_view>

namespace kestran::menu {

std::string ForTerminal(std::string_view text);

// A message line: ForTerminal's text, and of a line longer than a message
// should be (one quoting a huge argument or field) its start and its end,
// where the reason stands, with the middle left out.
std::string MessageText(std::string_view text);

}  // namespace kestran::menu
