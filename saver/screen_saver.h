#pragma once
// The screen saver: a black screen with the wallpaper tile jumping to a new
// random place every 6 ticks until a key, a button or a pointer movement,
// then the DOS-access password when one is set. It never returns to what
// started it: it redraws the desktop and resumes the main loop at its top
// (ResumeMainLoop, state/control.h).
#include "state/shell_state.h"

namespace kestran {

[[noreturn]] void RunScreenSaver(ShellState& state);

// The pauses of the saver, in ticks: the blank screen first, then each image.
inline constexpr std::int16_t kSaverBlankTicks = 16;
inline constexpr std::int16_t kSaverImageTicks = 6;
// The image's top-left corner stays within 0..608 and 0..447.
inline constexpr std::int16_t kSaverMostX = 608;
inline constexpr std::int16_t kSaverMostY = 447;

}  // namespace kestran
