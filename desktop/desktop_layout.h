#pragma once
// Where the desktop's fixed parts sit on the 640x480 screen, named once for
// the desktop that draws them and the core that redraws parts of them (the
// clock, a flashing page button, the mouse speed).
#include <cstdint>

namespace kestran::layout {

// The title bar: rows 0..15, the menu button at its left, the two page
// buttons at its right, each 17 pixels wide.
inline constexpr std::int16_t kTitleBarBottom = 15;
inline constexpr std::int16_t kMenuButtonRight = 15;
inline constexpr std::int16_t kPreviousPageLeft = 605;
inline constexpr std::int16_t kPreviousPageRight = 621;
inline constexpr std::int16_t kNextPageLeft = 623;
inline constexpr std::int16_t kNextPageRight = 639;
// The buttons' labels "<<" and ">>", and the title, on this row.
inline constexpr std::int16_t kTitleTextY = 4;
inline constexpr std::int16_t kPreviousPageTextX = 605;
inline constexpr std::int16_t kNextPageTextX = 622;

// The desktop area between the bars.
inline constexpr std::int16_t kDesktopTop = 16;
inline constexpr std::int16_t kDesktopBottom = 463;

// The status bar: rows 464..479, with its text on row 468.
inline constexpr std::int16_t kStatusBarTop = 464;
inline constexpr std::int16_t kStatusBarBottom = 479;
inline constexpr std::int16_t kStatusTextY = 468;
inline constexpr std::int16_t kClockLeft = 8;
inline constexpr std::int16_t kClockRight = 72;
inline constexpr std::int16_t kDateLeft = 72;
inline constexpr std::int16_t kMouseSpeedLeft = 392;
inline constexpr std::int16_t kMouseSpeedRight = 416;
inline constexpr std::int16_t kPageIndicatorLeft = 560;

inline constexpr std::int16_t kScreenRight = 639;

}  // namespace kestran::layout
