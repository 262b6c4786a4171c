#pragma once
// Files the host reads from the command line (the tape, the password file),
// read with a bound so that a device or a huge file cannot run it out of
// memory, and refused with a reason when they are no readable regular file.
#include <cstddef>
#include <string>

namespace kestran::app {

inline constexpr std::size_t kTapeSizeLimit = 64u << 20;   // 64 MiB
inline constexpr std::size_t kPasswordFileLineLimit = 1024;

// The whole file ("-": standard input) when it holds at most `limit` bytes;
// else false with the reason ("is a directory", "is larger than ...").
bool ReadBoundedFile(const std::string& path, std::size_t limit, std::string& text, std::string& reason);

// The password on the first line of the file, in code page 437 as the shell
// keeps it (its first 10 characters; `cut` says whether there were more); false with the reason when the file cannot be read, or the line
// is empty, blank, longer than kPasswordFileLineLimit or cannot be typed back
// at the password prompt (PasswordTypedBack), so that a password file never
// leaves EXIT unguarded nor locks the user out.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& reason, bool* cut = nullptr);

}  // namespace kestran::app
