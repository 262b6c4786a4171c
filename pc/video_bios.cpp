/*
 * Serves the video calls by working directly on the machine's memory and planes. Mode, columns,
 * cursor and character height live in the BIOS data area, so each call reads them afresh instead
 * of trusting a copy in the object. WriteCharacter paints a cell and also records it in a line
 * buffer. Cursor moves, one-line scrolls and mode sets decide when EndTextLine hands that buffer
 * to the host.
 */
#include "pc/video_bios.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace kestran::pc {

namespace {
constexpr std::uint8_t kColumns = 80;
constexpr std::uint8_t kTextRows = 25;
constexpr std::uint8_t kGraphicsRows = 30;
constexpr std::uint8_t kCellHeight = 16;
constexpr int kBytesPerPixelRow = 80;
}  // namespace

void VideoBios::SetMode(std::uint8_t mode) {
  // Must come before the mode byte changes: EndTextLine labels the line with the mode in force
  // when it runs.
  FlushTextLine();
  Machine& m = machine_;
  if (mode == kGraphicsMode) {
    m.VgaAdapter().Reset();
    m.Write8(kBiosDataSegment, kVideoMode, kGraphicsMode);
    m.Write8(kBiosDataSegment, kVideoRows, kGraphicsRows - 1);
    // The graphics character table of this mode: the 8x16 font.
    m.DosServices().SetVector(0x43, {kVideoBiosSegment, kCellFontOffset});
  } else {
    // Any mode number other than 12h lands here and is recorded as 03h.
    m.Write8(kBiosDataSegment, kVideoMode, kTextMode);
    m.Write8(kBiosDataSegment, kVideoRows, kTextRows - 1);
    // The whole 32 KiB text buffer: blanks in light grey on black.
    std::uint8_t* text = m.MutableMemory() + Linear(kTextSegment, 0);
    for (std::size_t cell = 0; cell < 0x4000; ++cell) {
      text[2 * cell] = 0x20;
      text[2 * cell + 1] = 0x07;
    }
  }
  m.Write16(kBiosDataSegment, kVideoColumns, kColumns);
  m.Write16(kBiosDataSegment, kCharacterHeight, kCellHeight);
  // Written directly, not through SetCursorPosition, so homing the cursor ends no line.
  m.Write16(kBiosDataSegment, kCursorPositions, 0);
  m.TouchScreen();
}

VideoModeInfo VideoBios::GetMode() const {
  return {machine_.VideoModeNumber(), static_cast<std::uint8_t>(machine_.Read16(kBiosDataSegment, kVideoColumns)), 0};
}

// Row in the high byte, column in the low one: 0C05h is row 12, column 5.
std::pair<std::uint8_t, std::uint8_t> VideoBios::CursorPosition() const {
  const std::uint16_t word = machine_.Read16(kBiosDataSegment, kCursorPositions);
  return {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
}

// Infers line ends from cursor movement. Column 0 of the next row is a line end, sent even when
// blank; any other change of row sends only recorded text. A move within the row keeps collecting.
// The old position has to be read before the new one is stored.
void VideoBios::SetCursorPosition(std::uint8_t row, std::uint8_t column) {
  const auto [oldRow, oldColumn] = CursorPosition();
  (void)oldColumn;
  if (row == oldRow + 1 && column == 0) {
    EndTextLine(EmptyLine::Send);  // a line end
  } else if (row != oldRow) {
    EndTextLine(EmptyLine::Skip);
  }
  machine_.Write16(kBiosDataSegment, kCursorPositions, static_cast<std::uint16_t>(row << 8 | column));
}

// Leaves the cursor where it is, so the caller moves it between characters. A cell off the screen
// isn't painted but is still recorded.
void VideoBios::WriteCharacter(std::uint8_t character, std::uint8_t attribute) {
  const auto [row, column] = CursorPosition();
  if (machine_.VideoModeNumber() == kGraphicsMode) {
    if (row < kGraphicsRows && column < kColumns) DrawGraphicsCell(row, column, character, attribute);
  } else if (row < kTextRows && column < kColumns) {
    const auto at = static_cast<std::uint16_t>((row * kColumns + column) * 2);
    machine_.Write8(kTextSegment, at, character);
    machine_.Write8(kTextSegment, static_cast<std::uint16_t>(at + 1), attribute);
  }
  // Columns skipped over become grey blanks: a first write at column 10 puts ten spaces before it.
  // Both buffers grow together, keeping one attribute for each character.
  if (column >= lineText_.size()) {
    lineText_.resize(column + 1u, ' ');
    lineAttributes_.resize(column + 1u, 0x07);
  }
  lineText_[column] = static_cast<char>(character);
  lineAttributes_[column] = attribute;
}

// Bits 0 to 3 of the attribute are the colour; bit 7 asks for exclusive or, where drawing the same
// cell twice restores the picture. Otherwise the glyph's 0 bits turn black.
void VideoBios::DrawGraphicsCell(std::uint8_t row, std::uint8_t column, std::uint8_t character,
                                 std::uint8_t attribute) {
  Machine& m = machine_;
  const FarAddress font = m.DosServices().GetVector(0x43);
  const std::uint16_t height = m.Read16(kBiosDataSegment, kCharacterHeight);
  const std::uint8_t colour = attribute & 0x0F;
  const bool exclusiveOr = (attribute & 0x80) != 0;
  Vga& vga = m.VgaAdapter();
  for (int i = 0; i < height; ++i) {
    const auto glyphAt = static_cast<std::uint16_t>(font.offset + character * height + i);
    const std::uint8_t glyph = m.Read8(font.segment, glyphAt);
    const std::size_t at = static_cast<std::size_t>((row * height + i) * kBytesPerPixelRow + column);
    if (at >= static_cast<std::size_t>(Vga::kPlaneSize)) break;  // a character height beyond the planes
    for (int p = 0; p < Vga::kPlanes; ++p) {
      std::uint8_t* plane = vga.MutablePlane(p);
      // Colour 5 puts the glyph into planes 0 and 2 and zeros into 1 and 3.
      const std::uint8_t bits = (colour >> p & 1) ? glyph : 0;
      plane[at] = exclusiveOr ? static_cast<std::uint8_t>(plane[at] ^ bits) : bits;
    }
  }
  // The planes were changed without going through Vga::Write, so the rows are reported here.
  vga.Touch(row * height * kBytesPerPixelRow, ((row + 1) * height) * kBytesPerPixelRow - 1);
}

void VideoBios::ScrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                         std::uint8_t bottom, std::uint8_t right) {
  Machine& m = machine_;
  const bool graphics = m.VideoModeNumber() == kGraphicsMode;
  const std::uint8_t rows = graphics ? kGraphicsRows : kTextRows;
  bottom = std::min<std::uint8_t>(bottom, static_cast<std::uint8_t>(rows - 1));
  right = std::min<std::uint8_t>(right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // Zero or too many lines shift by the full window height; no row then has a source and the whole
  // window is cleared.
  const int shift = (lines == 0 || lines > height) ? height : lines;
  const auto [cursorRow, cursorColumn] = CursorPosition();
  (void)cursorColumn;
  // A one-line scroll with the cursor at or below the window's bottom stands for a line end, since
  // the cursor row need not change there.
  if (lines == 1 && cursorRow >= bottom) EndTextLine(EmptyLine::Send);

  if (graphics) {
    Vga& vga = m.VgaAdapter();
    const int width = right - left + 1;
    const int firstLine = top * kCellHeight;
    const int lastLine = bottom * kCellHeight + kCellHeight - 1;
    for (int p = 0; p < Vga::kPlanes; ++p) {
      std::uint8_t* plane = vga.MutablePlane(p);
      const std::uint8_t fill = (attribute >> p & 1) ? 0xFF : 0x00;
      if (width == kColumns) {
        // Whole pixel rows lie one after the other: the rows that move, then the cleared ones.
        const int moved = (height - shift) * kCellHeight;
        std::uint8_t* first = plane + firstLine * kBytesPerPixelRow;
        // Source and destination overlap when the shift is under half the window, hence memmove.
        // For rows 0 to 29 and a shift of 1, 464 pixel rows move and 16 are cleared.
        std::memmove(first, first + shift * kCellHeight * kBytesPerPixelRow,
                     static_cast<std::size_t>(moved * kBytesPerPixelRow));
        std::memset(first + moved * kBytesPerPixelRow, fill,
                    static_cast<std::size_t>((lastLine - firstLine + 1 - moved) * kBytesPerPixelRow));
        continue;
      }
      // Top to bottom, so each source row is read before it is overwritten.
      for (int y = top * kCellHeight; y <= bottom * kCellHeight + kCellHeight - 1; ++y) {
        std::uint8_t* to = plane + y * kBytesPerPixelRow + left;
        const int from = y + shift * kCellHeight;
        if (from <= bottom * kCellHeight + kCellHeight - 1) {
          std::copy_n(plane + from * kBytesPerPixelRow + left, width, to);
        } else {
          std::fill_n(to, width, fill);
        }
      }
    }
    vga.Touch(firstLine * kBytesPerPixelRow, (lastLine + 1) * kBytesPerPixelRow - 1);
    return;
  }
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const auto to = static_cast<std::uint16_t>((row * kColumns + column) * 2);
      // The blank for rows with no source: attribute 07h gives 0720h, character in the low byte.
      std::uint16_t word = static_cast<std::uint16_t>(attribute << 8 | 0x20);
      if (row + shift <= bottom) word = m.Read16(kTextSegment, static_cast<std::uint16_t>(((row + shift) * kColumns + column) * 2));
      m.Write16(kTextSegment, to, word);
    }
  }
}

DisplayCombination VideoBios::ReadDisplayCombination() const {
  const DisplayHardware& d = machine_.Display();
  if (!d.displayCombinationSupported) return {0x00, 0, 0};
  return {0x1A, d.activeDisplayCode, 0};
}

EgaInformation VideoBios::GetEgaInformation() const {
  const DisplayHardware& d = machine_.Display();
  if (!d.egaPresent) return {};
  return {d.egaMonochromeMode, d.egaMemory, 0, d.egaSwitches};
}

// The buffers are emptied even without a host, so text never carries over into the next line.
void VideoBios::EndTextLine(EmptyLine empty) {
  if (empty == EmptyLine::Skip && lineText_.empty()) return;
  if (HostPort* host = machine_.Host()) {
    host->TextLine(lineText_, lineAttributes_,
                   machine_.VideoModeNumber() == kGraphicsMode ? ScreenMode::Graphics : ScreenMode::Text);
  }
  lineText_.clear();
  lineAttributes_.clear();
}

void VideoBios::FlushTextLine() { EndTextLine(EmptyLine::Skip); }

}  // namespace kestran::pc
