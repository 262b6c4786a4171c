#pragma once
// Start-up: the display check, the command line, the menu directory and
// paths, the file checks, the notice, the graphics mode and the first desktop.
#include <string_view>

#include "state/shell_state.h"

namespace kestran {

// The texts start-up derives from the command tail.
struct CommandLine {
  bool empty = true;     // the tail held nothing before its carriage return
  std::string nameText;  // upper case, without the password
  std::string password;  // upper case, at most 10 characters; empty when none
};

// Steps 3 and 4 of start-up: the name text and the password of a command tail.
CommandLine ParseCommandTail(std::string_view commandTail);

// The status bar's date text for a date "mm-dd-yyyy".
std::string BuildDateLine(std::string_view date);

// The two notice lines shown before the desktop opens.
inline constexpr std::string_view kNoticeLine = "Kestran 0.1 - graphical menu shell. Licence: GPL-2.0-or-later.";
inline constexpr std::string_view kNoticeWarning = "Icons run programs: choose them with care.";

}  // namespace kestran
