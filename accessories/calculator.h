#pragma once
// The calculator: a framed window over the desktop with a 13-character
// display and a legend of keys that can be clicked. It computes in fixed
// point with two decimals, strictly left to right; its registers keep their
// values for the whole run, so each opening goes on where the last stopped.
#include "accessories/calculator_arithmetic.h"
#include "state/shell_state.h"

namespace kestran {

// Opens the window and runs it until Esc, a click on the close box or a click
// outside the keys. On return the desktop's hot spots are back and keyCode
// and slotId are 0; the window stays on the screen until the caller redraws
// the page. Tab, and the idle limit inside the input wait, start the screen
// saver, which does not come back here.
void RunCalculator(ShellState& state);

}  // namespace kestran
