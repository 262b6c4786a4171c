#include "desktop/wallpaper.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/usage.h"
#include "desktop/dos_files.h"
#include "desktop/menu_file.h"
#include "state/forbidden.h"

namespace kestran {

void CountWallpapers(ShellState& state) {
  // A missing file gives -1: no wallpapers and no error.
  const std::int32_t size = FileSize(state, state.paperPath);
  // wallpaperCount is a 16-bit count; a file of more records offers the first 32,767.
  const std::int32_t count = std::min<std::int32_t>(size / kRecordLength, std::numeric_limits<std::int16_t>::max());
  state.wallpaperCount = static_cast<std::int16_t>(count);
  if (size % kRecordLength > 1) ShowUsageAndExit(state, UsageCode::InvalidWallpaperFile);
}

}  // namespace kestran
