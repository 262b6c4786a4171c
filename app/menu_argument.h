#pragma once
// The MENU word may be a host path (demo/main.mnu, /srv/menus/MAIN) instead of
// a DOS name; it is then turned into its DOS name through the drive map.
#include <string>
#include <vector>

#include "pc/machine.h"

namespace kestran::app {

// The longest DOS name the file services take.
inline constexpr std::size_t kLongestDosName = 78;

// Rewrites words[0] when it names a host path. Returns false with a reason
// when the path lies on no mapped drive or its DOS name is too long.
bool ConvertHostMenuPath(const pc::MachineOptions& machine, std::vector<std::string>& words, std::string& reason);

}  // namespace kestran::app
