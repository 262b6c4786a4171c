#pragma once
// The display check, the two screen modes, clearing, and cursor text printed
// through the video BIOS in the mode's character cells.
#include <cstdint>
#include <string_view>

#include "state/shell_state.h"

namespace kestran {

// Whether PrintText starts a new line after the text.
enum class LineEnd { No, Yes };

// Text rows are numbered from 1; the StatusRow below the text area never scrolls.
inline constexpr std::int16_t kGraphicsStatusRow = 30;
inline constexpr std::int16_t kTextStatusRow = 25;
inline constexpr std::int16_t kTextColumns = 80;

// The adapter and display the machine has. The first answer is remembered in
// state.detectedDisplay; later calls return it without testing again.
DisplayType DetectDisplay(ShellState& state);

// Switches to 640x480 16 colours or 80x25 text; clears the screen, puts the
// cursor at row 1, column 1 and gives the mode's default text colours
// (15 on 0 in graphics, 7 on 0 in text).
void SetScreenMode(ShellState& state, ScreenMode mode);

// Graphics: every pixel to colour 0; text: blanks in the current colours.
// The cursor goes to row 1, column 1.
void ClearScreen(ShellState& state);

// Text mode colours of PrintText. A foreground of 16..31 is foreground - 16,
// blinking; the background is 0..7.
void SetTextColour(ShellState& state, std::int16_t foreground, std::int16_t background);

// Rows 1 up to the StatusRow, columns 1..80.
void SetCursor(ShellState& state, std::int16_t row, std::int16_t column);

// Prints at the cursor and moves it on. A line end on the text area's last
// row or on the StatusRow scrolls the text area up by one row and leaves the
// cursor at column 1 of the text area's last row.
void PrintText(ShellState& state, std::string_view text, LineEnd lineEnd);

}  // namespace kestran
