#pragma once
// One-pixel lines, rectangle outlines, filled rectangles and stored 32x32
// images on the 640x480 16-colour screen. Lines, outlines and fills are
// clipped to the screen. Each procedure leaves the VGA registers as it found
// them in their default state (write mode 0, bit mask FFh, all planes).
#include <cstdint>

#include "state/shell_state.h"

namespace kestran {

// From (x1, y1) to (x2, y2), both ends included, drawn from the end with the
// smaller x; the k-th pixel drawn is set where bit 15 - (k mod 16) of the
// style is 1 and keeps its colour where it is 0.
void DrawLine(ShellState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::int16_t colour, LineStyle style);

// The four one-pixel edges of the rectangle with these corners, in any order.
void DrawBox(ShellState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour);

// Every pixel between the two corners, given in either order, inclusive.
void FillBox(ShellState& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour);

// Sets to the colour the pixels whose bits are 1 in `masks`: `rows` screen
// rows from y, each `bytes` bytes from byte column `firstByte` (masks row by
// row, leftmost pixel in bit 7); the others keep their colours. What many
// short lines of one colour draw, in one pass; the caller keeps it on the screen.
void PaintBitRows(ShellState& state, int firstByte, int y, const std::uint8_t* masks, int bytes, int rows,
                  std::int16_t colour);

// Paints the pixels of a box in two colours in one pass: `rows` screen rows
// from y, `bytes` bytes a row from byte column firstByte; in each row the
// pixels whose bits are 1 in `boxMasks` (the same masks every row) take
// `inkColour` where `bits` (row by row, `bytes` a row, inside the box's
// pixels) has a 1 and `boxColour` where it has a 0. The same as filling the
// box and then drawing the ink's pixels; `bits` may be changed.
void PaintInkOnBox(ShellState& state, int firstByte, int y, std::uint8_t* bits, const std::uint8_t* boxMasks,
                   int bytes, int rows, std::int16_t inkColour, std::int16_t boxColour);

// The image's top-left pixel at (x, y). Replace copies its pixels; Xor
// exclusive-ors them into the screen, so Replace then Xor at one place leaves
// black. Every image is drawn as the 32x32 picture its 512 pixel bytes hold,
// whatever its width and height words say; pixels off the screen are dropped.
void PutImage(ShellState& state, std::int16_t x, std::int16_t y, const TileImage& image, PutMode mode);

}  // namespace kestran
