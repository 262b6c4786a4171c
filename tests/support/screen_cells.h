#pragma once
// Reads back what a row of 8x16 character cells of the graphics screen shows:
// the code page 437 character of each cell, found by matching its pixels
// against the cell font in the given attribute (foreground in the low four
// bits, background in the high four). A cell that shows no character in that
// attribute reads as '?', so a wrong colour fails a comparison as plainly as
// a wrong character.
#include <string>

#include "fonts/fonts.h"
#include "pc/machine.h"
#include "support/recording_host.h"

namespace kestran::testing {

// The character in the cell of row and column (from 1), or '?'.
inline char CellCharacter(const pc::Machine& machine, int row, int column, int attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  std::uint8_t rows[fonts::kCellFontHeight] = {};
  for (int i = 0; i < fonts::kCellFontHeight; ++i) {
    for (int k = 0; k < 8; ++k) {
      const int colour = PixelAt(machine, (column - 1) * 8 + k, (row - 1) * 16 + i);
      if (colour == foreground) {
        rows[i] = static_cast<std::uint8_t>(rows[i] | (0x80 >> k));
      } else if (colour != background) {
        return '?';
      }
    }
  }
  // Printable characters first, so that a blank cell reads as ' ' and not
  // as one of the other empty glyphs.
  auto matches = [&](int code) {
    for (int i = 0; i < fonts::kCellFontHeight; ++i) {
      if (fonts::kCellFont8x16[code * fonts::kCellFontHeight + i] != rows[i]) return false;
    }
    return true;
  };
  for (int code = 32; code < 127; ++code) {
    if (matches(code)) return static_cast<char>(code);
  }
  for (int code = 0; code < 256; ++code) {
    if (matches(code)) return static_cast<char>(code);
  }
  return '?';
}

// count cells from row, column (from 1) in one attribute.
inline std::string CellText(const pc::Machine& machine, int row, int column, int count, int attribute) {
  std::string text;
  for (int n = 0; n < count; ++n) text += CellCharacter(machine, row, column + n, attribute);
  return text;
}

}  // namespace kestran::testing
