#pragma once
// A row of character cells written straight into video memory with one
// colour attribute: no cursor, no scrolling.
#include <cstdint>
#include <string_view>

#include "state/shell_state.h"

namespace kestran {

// Row and column from 1. The text is cut at the row's last column; a column
// of 0 or less, or beyond the row, writes nothing. In text modes the
// attribute is stored with each character; in the 16-colour graphics mode
// its low four bits are the glyph colour and its high four bits the cell's
// background, and every cell is painted whole.
void FastPrint(ShellState& state, std::string_view text, std::int16_t row, std::int16_t column,
               std::int16_t attribute);

}  // namespace kestran
