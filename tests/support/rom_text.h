#pragma once
// The desktop's ROM-font text (the title, the clock) read back from the
// planes: DrawRomText puts font column m of the n-th character at
// x + 8n + 1 + m, rows y..y+7, in one colour over whatever was there.
#include <string>

#include "pc/addresses.h"
#include "pc/machine.h"
#include "support/recording_host.h"

namespace kestran::testing {

// The glyph at (x, y) is `character` in `colour`: its set bits in that
// colour, every other pixel of its 8x8 cell in another one.
inline bool RomGlyphAt(const pc::Machine& machine, int x, int y, char character, int colour) {
  const auto code = static_cast<unsigned char>(character);
  for (int row = 0; row < 8; ++row) {
    const std::uint8_t bits =
        machine.Memory()[pc::Linear(pc::kRomFontSegment, pc::kRomFontOffset) + code * 8u + static_cast<unsigned>(row)];
    for (int m = 0; m < 8; ++m) {
      const bool set = (bits >> (7 - m) & 1) != 0;
      if ((PixelAt(machine, x + 1 + m, y + row) == colour) != set) return false;
    }
  }
  return true;
}

// `count` characters of text from (x, y) in `colour`, each the printable
// character its glyph shows, or '?' where it shows none.
inline std::string RomTextAt(const pc::Machine& machine, int x, int y, int count, int colour) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    char shown = '?';
    for (int code = ' '; code < 127; ++code) {
      if (RomGlyphAt(machine, x + 8 * n, y, static_cast<char>(code), colour)) {
        shown = static_cast<char>(code);
        break;
      }
    }
    text += shown;
  }
  return text;
}

}  // namespace kestran::testing
