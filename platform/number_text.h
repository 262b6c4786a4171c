#pragma once
// ParseInt: a signed number read from text, for the date line, the calendar
// and the wallpaper choice stored in PAPER.ICN. It keeps no state.
#include <cstdint>
#include <string>

#include "state/shell_state.h"

namespace kestran {

// Leading blanks, an optional sign, then digits with blanks between them
// skipped, up to the first other character; wraps to 16 bits. Never fails.
std::int16_t ParseInt(const std::string& text);

// The same in the shell's usual form.
inline std::int16_t ParseInt(const ShellState&, const std::string& text) { return ParseInt(text); }

}  // namespace kestran
