#pragma once
// The keyboard services over the BIOS keyboard ring at 0040:001E..003D, its
// head and tail words, the keyboard flags and the keyboard BIOS.
#include <cstdint>
#include <string_view>

#include "state/shell_state.h"

namespace kestran {

// The KeyCode of a BIOS key word (scan code high, character low): the
// character when it is not 0, else minus the scan code.
KeyCode KeyCodeOfWord(std::uint16_t word);

// Discards every key already waiting, then waits for the next key press,
// removes it and returns its KeyCode.
KeyCode ReadKey(ShellState& state);
// The next waiting key without removing it; 0 when none waits.
KeyCode PeekKey(ShellState& state);
// How many keys the ring holds, 0..15.
std::int16_t KeysWaiting(ShellState& state);
// Empties the keyboard buffer.
void FlushKeyboard(ShellState& state);
// Replaces the buffer's contents with `keys`, so that the next reader of the
// keyboard receives them as typed: an ordinary byte is one key with that
// character, a NUL and the byte after it are one extended key with that scan
// code.
void StuffKeyboard(ShellState& state, std::string_view keys);
// -1 while an Alt key is held, else 0.
Truth AltHeld(ShellState& state);

}  // namespace kestran
