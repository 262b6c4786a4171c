#pragma once
// The wallpaper file PAPER.ICN in the menu directory: records laid out as the
// icon menu file's, whose images are the wallpaper tiles.
#include "state/shell_state.h"

namespace kestran {

// Sets wallpaperCount from the size of the file at paperPath: whole 555-byte
// records, one spare byte tolerated, 0 when there is no such file. Any other
// size ends the program with UsageCode::InvalidWallpaperFile.
void CountWallpapers(ShellState& state);

}  // namespace kestran
