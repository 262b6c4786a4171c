#pragma once
// Reading the accessories' character cells back from the graphics planes:
// a cell of the 80x30 grid (8x16 pixels, row and column from 1) holds a code
// page 437 character in an attribute when every pixel under the glyph's set
// bits has the attribute's foreground and every other pixel its background.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fonts/fonts.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"
#include "support/recording_host.h"

namespace kestran::testing {

inline bool CellHolds(const pc::Machine& machine, int row, int column, char character, int attribute) {
  const auto code = static_cast<unsigned char>(character);
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t glyphRow = fonts::kCellFont8x16[code * 16 + i];
    for (int bit = 0; bit < 8; ++bit) {
      const bool set = (glyphRow >> (7 - bit) & 1) != 0;
      const int want = set ? (attribute & 0x0F) : (attribute >> 4 & 0x0F);
      if (PixelAt(machine, (column - 1) * 8 + bit, (row - 1) * 16 + i) != want) return false;
    }
  }
  return true;
}

inline std::string AttributeText(int attribute) {
  const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[attribute >> 4 & 15] + digits[attribute & 15];
}

// The cells from (row, column) on hold `text`; attributes[n] is the nth
// cell's attribute, or every cell's when a single one is given.
inline ::testing::AssertionResult CellsHold(const pc::Machine& machine, int row, int column, std::string_view text,
                                            std::span<const std::uint8_t> attributes) {
  for (std::size_t n = 0; n < text.size(); ++n) {
    const int attribute = attributes.size() == 1 ? attributes[0] : attributes[n];
    const int at = column + static_cast<int>(n);
    if (!CellHolds(machine, row, at, text[n], attribute)) {
      return ::testing::AssertionFailure() << "row " << row << ", column " << at << " does not hold '"
                                           << pc::ToUtf8(text.substr(n, 1)) << "' in attribute " << AttributeText(attribute)
                                           << " (text '" << pc::ToUtf8(text) << "')";
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult CellsHold(const pc::Machine& machine, int row, int column, std::string_view text,
                                            std::uint8_t attribute) {
  const std::uint8_t one[] = {attribute};
  return CellsHold(machine, row, column, text, std::span<const std::uint8_t>(one));
}


// Reading a cell as text: the character it shows in the attribute, or '?'
// when it shows none in those colours, so that a wrong colour fails a
// comparison as plainly as a wrong character. Printable characters are tried
// first, so that a blank cell reads as ' ' and not as another empty glyph.
inline char CellCharacter(const pc::Machine& machine, int row, int column, int attribute) {
  for (int code = 32; code < 127; ++code) {
    if (CellHolds(machine, row, column, static_cast<char>(code), attribute)) return static_cast<char>(code);
  }
  for (int code = 0; code < 256; ++code) {
    if (CellHolds(machine, row, column, static_cast<char>(code), attribute)) return static_cast<char>(code);
  }
  return '?';
}

// count cells from (row, column) read as text in one attribute.
inline std::string CellText(const pc::Machine& machine, int row, int column, int count, int attribute) {
  std::string text;
  for (int n = 0; n < count; ++n) text += CellCharacter(machine, row, column + n, attribute);
  return text;
}

}  // namespace kestran::testing
