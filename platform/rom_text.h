#pragma once
// Small 8x8 text at any pixel position, from the system ROM's character font,
// drawing only the glyphs' set pixels.
#include <cstdint>
#include <string_view>

#include "state/shell_state.h"

namespace kestran {

// Each character's font row j is a nine-pixel DrawLine from (x, y + j) to
// (x + 8, y + j) with the row's byte shifted left by 7 as its style, so font
// column m lands on x + 1 + m and column x is never drawn. x moves on by step
// for every character. The ROM holds codes 0..127; the others draw nothing.
void DrawRomText(ShellState& state, std::string_view text, std::int16_t& x, std::int16_t y, std::int16_t colour,
                 std::int16_t step);

// The same as FillBox from (x, y - 1) to (x + 8 n, y + 8) in boxColour, n
// being the text's length, and then DrawRomText of the text at (x, y) in
// textColour with a step of 8 (the glyphs lie inside the box): a label
// line, in one pass where the colours allow it.
void DrawRomTextOnBox(ShellState& state, std::string_view text, std::int16_t x, std::int16_t y,
                      std::int16_t textColour, std::int16_t boxColour);

}  // namespace kestran
