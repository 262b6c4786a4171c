#pragma once
// The MENU word may be a host path (demo/main.mnu, /srv/menus/MAIN) instead of
// a DOS name; it is then turned into its DOS name through the drive map.
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace kestran::app {

// The longest DOS name the file services take.
inline constexpr std::size_t kLongestDosName = 78;
// The longest current directory DOS keeps (function 47h's 64 bytes).
inline constexpr std::size_t kLongestDosDirectory = 63;

// Rewrites words[0] when it names a host path. Returns false with a reason
// when the path lies on no mapped drive or its DOS name is too long.
bool ConvertHostMenuPath(const pc::MachineOptions& machine, std::vector<std::string>& words, std::string& reason);

// A DOS name without a drive and not from the root ("MAIN", "MENUS\MAIN") is
// looked for in the current drive's current directory, which stands for the
// host's working directory. Where the working directory lies outside the
// current drive, or deeper than the 63 characters a DOS directory may have,
// DOS would look at the drive's root instead: then the working directory
// becomes a drive of its own (the last letter no --drive names), made the
// current one, so the name is found where the user is. Returns that letter.
std::optional<char> DriveForWorkingDirectory(const pc::MachineOptions& machine, const std::vector<std::string>& words);

}  // namespace kestran::app
