#pragma once
// The wallpaper file PAPER.ICN in the menu directory: records laid out as the
// icon menu file's, whose images are the wallpaper tiles. The password field
// of record 1 (bytes 551..554) holds the stored choice: the number of the
// fixed wallpaper, left-aligned in four characters, or four blanks.
#include "state/shell_state.h"

namespace kestran {

// Sets wallpaperCount from the size of the file at paperPath: whole 555-byte
// records, one spare byte tolerated, 0 when there is no such file. Any other
// size ends the program with UsageCode::InvalidWallpaperFile.
void CountWallpapers(ShellState& state);

// At start-up, with wallpapers: the stored choice becomes wallpaperNumber, or,
// when it is no number from 1 to wallpaperCount, a wallpaper chosen at random
// with the generator seeded from the tick count; then its tile is loaded.
void ChooseStartWallpaper(ShellState& state);

// Loads tile wallpaperNumber into wallpaperTile. A record that cannot be read
// shows the file error and leaves the tile in use as it was.
void LoadWallpaper(ShellState& state);

// The next laying of the wallpaper is what the user asked to see: the first
// desktop and the wallpaper commands (each command asks for its own). A hint
// to a window host, which then paces that laying's puts so that the pattern
// is seen being built and lets any key or click finish it at once; every
// other laying (a page turn, a sub-menu, the page after an accessory or the
// screen saver) runs at drawing speed. Nothing the shell does depends on it.
void PaceNextLaying(ShellState& state);

// Covers the desktop area with wallpaperTile in one of the ten patterns,
// chosen with RandomInt(10) (pattern 1 for both 0 and 10).
void LayWallpaper(ShellState& state);

// New Wallpaper: the next wallpaper (the first after the last) becomes the one
// in use, its laying paced. The caller redraws the page.
void NewWallpaper(ShellState& state);

// Show Paper: lays one wallpaper after the other, 16 ticks apart, until a key
// or a left-button press; the key is discarded and the wallpaper shown last
// stays in use. Shows nothing when there are no wallpapers.
void ShowWallpapers(ShellState& state);

// Fixed Paper: stores wallpaperNumber as the stored choice and reloads its
// tile. Sounds the bell when the choice cannot be stored; the file is then
// left as it was.
void FixWallpaper(ShellState& state);

// Random Paper: with more than one wallpaper, clears the stored choice and
// switches to a wallpaper chosen at random; in every case the menu file is
// validated again, which returns the desktop to page 1.
void RandomWallpaper(ShellState& state);

}  // namespace kestran
