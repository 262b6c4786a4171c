#pragma once
// A menu's command file: what an icon runs when its record's 15-character
// target cannot say it (a longer command, one with a ".", one that runs in a
// terminal or in a directory of its own). It lies beside the menu file and is
// named after it with the extension CMD (MAIN.MNU: MAIN.CMD). The record's
// target then holds the key ": K7" (7 the record's number, from 1): no ".",
// so never a sub-menu, and a POSIX shell that gets the key alone runs the
// do-nothing command ":".
//
// The file is UTF-8 text, lines ending in a line feed: a first line
// "kestran-commands 1", then one line per field, KEY, FIELD and VALUE apart
// by one tab each:
//
//   kestran-commands 1
//   K7<TAB>command<TAB>mpv "Summer 2024.mkv"
//   K7<TAB>directory<TAB>~/Films
//   K7<TAB>terminal<TAB>true
//
// Every key has one command; directory and terminal are optional, each at
// most once. No value holds a control character (so every command is one
// line); a value is never empty.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestran {

struct MenuCommand {
  std::string command;    // UTF-8, for the host's shell
  std::string directory;  // UTF-8; empty: where the launcher was started
  bool terminal = false;  // runs in a terminal window where there is no terminal
};

inline constexpr std::string_view kCommandFileFirstLine = "kestran-commands 1";
// Bounds that keep a damaged or hostile file from costing more than a menu's
// worth: 32 KiB a command (a kernel takes 128 KiB an argument), a host path's
// 4,095 bytes a directory, 16 MiB a file.
inline constexpr std::size_t kLongestMenuCommand = 32768;
inline constexpr std::size_t kLongestMenuDirectory = 4095;
inline constexpr std::size_t kLargestCommandFile = 16u << 20;
// The record numbers a key may name: a menu file's records.
inline constexpr std::uint32_t kMostCommandKeys = 32471;

// ": K7" for record 7.
std::string CommandKey(std::uint32_t record);
// The record a target's text names when it is such a key (no leading zero,
// 1..32471, nothing around it); nothing for any other target.
std::optional<std::uint32_t> CommandKeyRecord(std::string_view target);

// The command file beside a menu: the menu's path with the extension of its
// file name (after the last "\" or "/") replaced by CMD, or CMD added where
// it has none; "cmd" where the file name holds a lower-case letter.
std::string CommandFileName(std::string_view menuPath);

// Why a command or directory cannot be kept in the file (empty, too long,
// not UTF-8, a control character), or empty when it can.
std::string CommandValueProblem(std::string_view value, std::size_t longest);

// Reads a whole command file into `entries` (record number to command).
// Empty when the file is sound, else "line N: reason" (or the reason alone).
std::string ParseCommandFile(std::string_view text, std::map<std::uint32_t, MenuCommand>& entries);

// The file for these entries, in record order; the fields in the order
// command, directory, terminal.
std::string WriteCommandFile(const std::map<std::uint32_t, MenuCommand>& entries);

}  // namespace kestran
