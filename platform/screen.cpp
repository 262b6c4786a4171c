/*
 * Works out which display adapter is present and runs the screen as rows and columns of text
 * through the video BIOS. The mode, cursor and colours live in state.text, with rows and columns
 * counted from 1, and are turned into BIOS positions and attributes only when a call is made.
 * SetScreenMode sets that state up, and the clearing and printing code reads the mode from it to
 * choose the attribute and the StatusRow. Detection stands apart and keeps its answer in
 * state.detectedDisplay.
 */
#include "platform/screen.h"

#include "pc/machine.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::uint8_t kMonochromeCrtPortLow = 0xB4;  // 3B4h, compared by its low byte
constexpr std::uint16_t kMonochromeStatusPort = 0x3BA;
constexpr int kRetraceWatchReads = 32768;
constexpr std::uint8_t kRetraceBit = 0x80;

constexpr std::uint8_t kCombinationSupported = 0x1A;
constexpr std::uint8_t kVgaMonochromeAnalog = 0x07;
constexpr std::uint8_t kVgaColourAnalog = 0x08;
constexpr std::uint8_t kMcgaMonochromeAnalog = 0x0B;
constexpr std::uint8_t kNoEgaAnswer = 0x10;
constexpr std::uint8_t kStandardColourSwitches = 0x06;  // switch bits 1 and 2

// The graphics mode's cells are drawn by the BIOS in white on black, opaque.
constexpr std::uint8_t kGraphicsTextAttribute = 0x0F;
constexpr std::uint8_t kBlinkAttribute = 0x80;
constexpr std::uint8_t kLastColumn = 79;

std::int16_t StatusRow(const ShellState& state) {
  return state.text.mode == ScreenMode::Graphics ? kGraphicsStatusRow : kTextStatusRow;
}

// Packs the colours into a text cell's attribute byte: foreground in bits 0..3, background in bits
// 4..6, blink in bit 7. Blinking 14 on 1 gives 0x9E. The masks keep an out-of-range colour from
// spilling into its neighbour's bits.
std::uint8_t TextAttribute(const ShellState& state) {
  if (state.text.mode == ScreenMode::Graphics) return kGraphicsTextAttribute;
  const auto foreground = static_cast<unsigned>(state.text.foreground) & 0x0Fu;
  const auto background = static_cast<unsigned>(state.text.background) & 0x07u;
  const unsigned blink = state.text.blink ? kBlinkAttribute : 0u;
  return static_cast<std::uint8_t>(background << 4 | foreground | blink);
}

// The BIOS counts rows and columns from 0.
void MoveBiosCursor(ShellState& state, std::int16_t row, std::int16_t column) {
  state.machine->Video().SetCursorPosition(static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(column - 1));
}

bool CrtPortIsMonochrome(pc::Machine& machine) {
  return (machine.Read16(pc::kBiosDataSegment, pc::kCrtControllerPort) & 0xFF) == kMonochromeCrtPortLow;
}

// A Hercules card's vertical retrace bit changes within a frame; an MDA's never does.
bool RetraceBitChanges(pc::Machine& machine) {
  const std::uint8_t first = machine.In(kMonochromeStatusPort) & kRetraceBit;
  for (int reads = 1; reads < kRetraceWatchReads; ++reads) {
    if ((machine.In(kMonochromeStatusPort) & kRetraceBit) != first) return true;
  }
  // Reached only when all 32768 reads agree, so a card with a steady bit costs the whole loop.
  return false;
}

// The order of the tests matters: each later one runs only when those before it gave no answer.
// The retrace watch comes first but needs the monochrome port, then the display combination, then
// the EGA query, and last the port and combination again for what remains.
DisplayType TestDisplay(pc::Machine& machine) {
  const bool monochromePort = CrtPortIsMonochrome(machine);
  if (monochromePort && RetraceBitChanges(machine)) return DisplayType::Hercules;

  const pc::DisplayCombination combination = machine.Video().ReadDisplayCombination();
  const bool combinationSupported = combination.al == kCombinationSupported;
  if (combinationSupported && combination.active == kVgaMonochromeAnalog) {
    return monochromePort ? DisplayType::VgaMonochrome : DisplayType::VgaMonochromeOnColourPort;
  }
  // The port overrides the reported display here: a colour analog display on the monochrome port
  // counts as VgaMonochrome.
  if (combinationSupported && combination.active == kVgaColourAnalog) {
    return monochromePort ? DisplayType::VgaMonochrome : DisplayType::VgaColour;
  }

  const pc::EgaInformation ega = machine.Video().GetEgaInformation();
  if (ega.bl != kNoEgaAnswer) {
    const bool colourMode = ega.bh == 0;
    // Both bits must be set: a cl of 0x06 or 0x07 passes, while 0x04 or 0x09 goes to the other
    // branch.
    if ((ega.cl & kStandardColourSwitches) == kStandardColourSwitches) {
      // A monochrome mode with these switches is decided like a card without an EGA.
      if (colourMode) return DisplayType::EgaStandardColour;
    } else {
      return colourMode ? DisplayType::EgaColour : DisplayType::EgaMonochrome;
    }
  }

  if (monochromePort) return DisplayType::Mda;
  if (!combinationSupported) return DisplayType::Cga;
  return combination.active == kMcgaMonochromeAnalog ? DisplayType::McgaMonochrome : DisplayType::McgaColour;
}

}  // namespace

DisplayType DetectDisplay(ShellState& state) {
  // Unknown doubles as the mark for not tested yet.
  if (state.detectedDisplay == DisplayType::Unknown) state.detectedDisplay = TestDisplay(*state.machine);
  return state.detectedDisplay;
}

void SetScreenMode(ShellState& state, ScreenMode mode) {
  state.machine->Video().SetMode(mode == ScreenMode::Graphics ? pc::kGraphicsMode : pc::kTextMode);
  // Must follow the mode switch, since TextAttribute and StatusRow go by this field and not by the
  // hardware.
  state.text.mode = mode;
  state.text.row = 1;
  state.text.column = 1;
  state.text.foreground = mode == ScreenMode::Graphics ? 15 : 7;
  state.text.background = 0;
  state.text.blink = false;
}

void ClearScreen(ShellState& state) {
  // In graphics the fill is a pixel colour, so 0 gives black; in text it is an attribute, so the
  // blanks keep the current background.
  const std::uint8_t blank = state.text.mode == ScreenMode::Graphics ? 0 : TextAttribute(state);
  // Counted from 0, this is the StatusRow itself (24 in text, 29 in graphics), so clearing takes
  // it in although scrolling leaves it alone.
  const auto lastRow = static_cast<std::uint8_t>(StatusRow(state) - 1);
  state.machine->Video().ScrollUp(0, blank, 0, 0, lastRow, kLastColumn);
  SetCursor(state, 1, 1);
}

void SetTextColour(ShellState& state, std::int16_t foreground, std::int16_t background) {
  // The blink flag has to be set before the foreground is reduced, because the next line depends
  // on it. 20 is stored as 4 with blink on; 4 is stored as 4 with blink off.
  state.text.blink = foreground >= 16 && foreground <= 31;
  state.text.foreground = static_cast<std::int16_t>(state.text.blink ? foreground - 16 : foreground);
  state.text.background = background;
}

void SetCursor(ShellState& state, std::int16_t row, std::int16_t column) {
  state.text.row = row;
  state.text.column = column;
  MoveBiosCursor(state, row, column);
}

void PrintText(ShellState& state, std::string_view text, LineEnd lineEnd) {
  pc::VideoBios& video = state.machine->Video();
  TextState& cursor = state.text;
  // Keep the BIOS cursor where ours is, whatever moved it in between.
  const auto [biosRow, biosColumn] = video.CursorPosition();
  if (biosRow + 1 != cursor.row || biosColumn + 1 != cursor.column) MoveBiosCursor(state, cursor.row, cursor.column);

  const std::uint8_t attribute = TextAttribute(state);
  for (const char character : text) {
    video.WriteCharacter(static_cast<std::uint8_t>(character), attribute);
    cursor.column = static_cast<std::int16_t>(cursor.column + 1);
    // The cursor is moved by hand after every character so the next one lands in the next cell.
    // The column is not wrapped at 80; it just counts on.
    MoveBiosCursor(state, cursor.row, cursor.column);
  }
  if (lineEnd == LineEnd::No) return;

  const std::int16_t statusRow = StatusRow(state);
  const auto lastTextRow = static_cast<std::int16_t>(statusRow - 1);
  // In text mode the StatusRow is 25, so a line end on row 24 or 25 scrolls rows 1..24 and leaves
  // the cursor on row 24; on row 10 it only moves to row 11.
  if (cursor.row >= lastTextRow) {
    // The StatusRow stays; the text area's rows 2..last move up and its last row is cleared.
    video.ScrollUp(1, 0, 0, 0, static_cast<std::uint8_t>(lastTextRow - 1), kLastColumn);
    SetCursor(state, lastTextRow, 1);
  } else {
    SetCursor(state, static_cast<std::int16_t>(cursor.row + 1), 1);
  }
}

}  // namespace kestran
