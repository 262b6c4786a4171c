#pragma once
// The icon menu file: a flat sequence of 555-byte icon records with no header,
// one icon each, shown 56 to a page. Its size comes from the directory entry;
// its records are read one slot at a time while a page is drawn.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// Sizes above this are taken as this: at most 32,471 icons on 580 pages.
inline constexpr std::int32_t kMenuSizeLimit = 18021850;

// Checks the file at menuPath by its size alone and sets iconCount,
// pageCount (at least 1), currentPage = 1 and selectedSlot = 4. A file that
// cannot be found, is empty or has a name the file services refuse ends the
// program with UsageCode::MenuFileNotFound; a size that is not whole records
// plus at most one spare byte ends it with UsageCode::InvalidIconFile.
void ValidateMenuFile(ShellState& state);

// Reads record `record` (from 1) of the open menu or wallpaper file `handle`
// into recordBuffer: kTrue when all 555 bytes arrived, kFalse otherwise.
Truth ReadIconRecord(ShellState& state, std::int16_t handle, std::uint32_t record);

// Tells the user that a record could not be read: "ERROR!" over the clock at
// the left of the status bar, a short tone, then a pause of a second that a
// key ends (the key stays in the buffer).
void ShowFileError(ShellState& state);

// Takes the record in recordBuffer into slot `slot` (4..59): its image into
// iconImage, its label, target and upper-case password into the slot tables.
void LoadSlot(ShellState& state, SlotId slot);

// The record that slot `slot` (4..59) of page `page` (from 1) shows; the first
// record of a page is that of slot 4.
std::uint32_t RecordOfSlot(std::int16_t page, SlotId slot);

}  // namespace kestran
