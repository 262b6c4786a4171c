#include "accessories/calculator.h"

#include <array>
#include <string>

#include "accessories/accessory.h"
#include "desktop/desktop_drawing.h"
#include "platform/fast_print.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "saver/screen_saver.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::int16_t kFrameAttribute = 0x70;   // black on light grey
constexpr std::int16_t kMemoryAttribute = 0x72;  // green: M and R
constexpr std::int16_t kClearAttribute = 0x74;   // red: C and E, and the error text
constexpr std::int16_t kOperatorAttribute = 0x75;  // magenta: the operations and "="
constexpr std::int16_t kShadowAttribute = 0x00;

constexpr std::int16_t kTopRow = 10;
constexpr std::int16_t kLeftColumn = 31;
constexpr std::int16_t kDisplayRow = 12;
constexpr std::int16_t kMemoryMarkColumn = 33;
constexpr std::int16_t kDisplayColumn = 34;
constexpr std::size_t kDisplayWidth = 13;

// The window's lines, rows 10 to 20, in code page 437.
const std::array<std::string, 11> kWindowLines = {
    "\xC9[\xFE]" + std::string(14, '\xCD') + "\xBB",
    "\xBA\xDA" + std::string(15, '\xC4') + "\xBF\xBA",
    "\xBA\xC3" + std::string(15, ' ') + "\xB4\xBA",
    "\xBA\xC0" + std::string(15, '\xC4') + "\xD9\xBA",
    "\xBA [M] [R] [C] [cE]\xBA",
    "\xBA [7] [8] [9] [\xF6] \xBA",
    "\xBA [4] [5] [6] [*] \xBA",
    "\xBA [1] [2] [3] [-] \xBA",
    "\xBA [0] +S- [.] [+] \xBA",
    "\xBA [      =      ] \xBA",
    "\xC8" + std::string(17, '\xCD') + "\xBC",
};

struct LegendMark {
  const char* text;
  std::int16_t row;
  std::int16_t column;
  std::int16_t attribute;
};
constexpr LegendMark kLegendMarks[] = {
    {"M", 14, 34, kMemoryAttribute},   {"R", 14, 38, kMemoryAttribute},   {"C", 14, 42, kClearAttribute},
    {"E", 14, 47, kClearAttribute},    {"\xF6", 15, 46, kOperatorAttribute}, {"*", 16, 46, kOperatorAttribute},
    {"-", 17, 46, kOperatorAttribute}, {"+", 18, 46, kOperatorAttribute}, {"=", 19, 40, kOperatorAttribute},
};

constexpr int kAreaCount = 22;
constexpr SlotId kCloseBox = 1;

// The close box, the 20 keys of legend rows 14 to 18 in reading order, and
// the "=" bar.
constexpr std::array<HotSpot, kAreaCount> CalculatorAreas() {
  std::array<HotSpot, kAreaCount> areas{};
  areas[0] = {144, 248, 159, 271, kCloseBox};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) {
      const auto top = static_cast<std::int16_t>(208 + 16 * i);
      const auto left = static_cast<std::int16_t>(252 + 32 * j);
      const auto id = static_cast<std::int16_t>(2 + 4 * i + j);
      areas[static_cast<std::size_t>(id - 1)] = {top, left, static_cast<std::int16_t>(top + 15),
                                                 static_cast<std::int16_t>(left + 31), id};
    }
  }
  areas[21] = {288, 252, 303, 379, 22};
  return areas;
}
constexpr std::array<HotSpot, kAreaCount> kAreas = CalculatorAreas();

// The key each area stands for, by id - 1.
constexpr std::array<KeyCode, kAreaCount> kAreaKeys = {
    keys::kEsc, 'M', 'R', 'C', 'E', '7', '8', '9', '/', '4', '5',
    '6',        '*', '1', '2', '3', '-', '0', 'S', '.', '+', '=',
};

std::string RightAligned(const std::string& text) {
  if (text.size() >= kDisplayWidth) return text;
  return std::string(kDisplayWidth - text.size(), ' ') + text;
}

void WriteMemoryMark(ShellState& state) {
  FastPrint(state, state.calc.calcMemory != 0 ? "*" : " ", kDisplayRow, kMemoryMarkColumn, kFrameAttribute);
}

void DrawWindow(ShellState& state) {
  MouseHide(state);
  for (std::size_t k = 0; k < kWindowLines.size(); ++k) {
    FastPrint(state, kWindowLines[k], static_cast<std::int16_t>(kTopRow + k), kLeftColumn, kFrameAttribute);
  }
  for (const LegendMark& mark : kLegendMarks) FastPrint(state, mark.text, mark.row, mark.column, mark.attribute);
  FastPrint(state, std::string(19, '\xDB'), 21, 33, kShadowAttribute);
  for (std::int16_t row = 11; row <= 20; ++row) FastPrint(state, "\xDB\xDB", row, 50, kShadowAttribute);
  if (state.calc.calcMemory != 0) WriteMemoryMark(state);
  MouseShow(state);
}

void SetCalculatorHotSpots(ShellState& state) {
  for (std::size_t k = 0; k < kAreas.size(); ++k) state.hotSpotTable[k] = kAreas[k];
  state.hotSpotCount = kAreaCount;
}

// The entry in decimals, unless H has just put it up in hexadecimal.
void RefreshDisplay(ShellState& state) {
  CalculatorState& calc = state.calc;
  if (calc.calcHexView == kFalse) calc.calcDisplay = RightAligned(FormatCalculatorValue(calc.calcEntry));
  FastPrint(state, calc.calcDisplay, kDisplayRow, kDisplayColumn, kFrameAttribute);
}

// The next digit or point starts a new number.
void StartNewEntry(ShellState& state) {
  state.calc.calcDecimalState = DecimalState::NoPoint;
  state.calc.calcNewEntry = kTrue;
  RefreshDisplay(state);
}

void ClearRegisters(ShellState& state) {
  CalculatorState& calc = state.calc;
  calc.calcAccumulator = 0;
  calc.calcEntry = 0;
  calc.calcMemory = 0;
  WriteMemoryMark(state);
}

void TypeDigit(ShellState& state, int digit) {
  CalculatorState& calc = state.calc;
  if (calc.calcNewEntry != kFalse) {
    calc.calcNewEntry = kFalse;
    calc.calcEntry = 0;
  }
  if (const auto entry = EntryWithDigit(calc.calcEntry, digit, calc.calcDecimalState)) {
    calc.calcEntry = *entry;
    if (calc.calcDecimalState == DecimalState::PointTyped) {
      calc.calcDecimalState = DecimalState::OneDecimalTyped;
    } else if (calc.calcDecimalState == DecimalState::OneDecimalTyped) {
      calc.calcDecimalState = DecimalState::BothDecimalsTyped;
    }
  }
  // Leading zeros do not start a number.
  if (calc.calcEntry == 0 && calc.calcDecimalState == DecimalState::NoPoint) calc.calcNewEntry = kTrue;
  RefreshDisplay(state);
}

void TypePoint(ShellState& state) {
  CalculatorState& calc = state.calc;
  if (calc.calcDecimalState != DecimalState::NoPoint) return RefreshDisplay(state);
  if (calc.calcNewEntry != kFalse) {
    calc.calcNewEntry = kFalse;
    calc.calcEntry = 0;
  }
  calc.calcDecimalState = DecimalState::PointTyped;
  RefreshDisplay(state);
}

void ShowHexadecimal(ShellState& state) {
  state.calc.calcHexView = kTrue;
  state.calc.calcDisplay = RightAligned(CalculatorHexText(state.calc.calcEntry));
  RefreshDisplay(state);
}

// Overflow or division by zero: the error text until any key or click, which
// does nothing else; then everything is cleared, and the operator whose key
// caused the error is the pending one.
void ShowError(ShellState& state, KeyCode operatorKey) {
  state.calc.calcDisplay = "        Error";
  FastPrint(state, state.calc.calcDisplay, kDisplayRow, kDisplayColumn, kClearAttribute);
  WaitForAccessoryInput(state);
  WaitMouseRelease(state);
  ClearRegisters(state);
  state.calc.calcPendingOperator = operatorKey;
  StartNewEntry(state);
}

// The pending operation with the accumulator and the entry, evaluated from
// left to right as the operator keys come; operatorKey (0 for equals)
// becomes the pending one.
void Operate(ShellState& state, KeyCode operatorKey) {
  CalculatorState& calc = state.calc;
  // An operand below 1.00 counts as having decimals.
  if (calc.calcEntry > 0 && calc.calcEntry < 100) calc.calcDecimalState = DecimalState::BothDecimalsTyped;
  if (calc.calcPendingOperator == 0) {
    calc.calcAccumulator = calc.calcEntry;
  } else {
    const auto result =
        Calculate(calc.calcPendingOperator, calc.calcAccumulator, calc.calcEntry, calc.calcDecimalState);
    if (!result) return ShowError(state, operatorKey);
    calc.calcAccumulator = *result;
  }
  calc.calcEntry = calc.calcAccumulator;
  calc.calcPendingOperator = operatorKey;
  StartNewEntry(state);
}

// The white outline around the area while the button is held, then grey again.
void MarkWhileHeld(ShellState& state, const HotSpot& area) {
  const auto top = static_cast<std::int16_t>(area.top - 2);
  const auto bottom = static_cast<std::int16_t>(area.bottom + 2);
  DrawBox(state, area.left, top, area.right, bottom, colour::kWhite);
  WaitMouseRelease(state);
  DrawBox(state, area.left, top, area.right, bottom, colour::kLightGrey);
}

// Waits for a key or a click; a click becomes the key its area shows, and a
// click beside the keys becomes Esc at once.
KeyCode NextKey(ShellState& state) {
  WaitForAccessoryInput(state);
  if (state.clickButton == 0) return state.keyCode;
  const SlotId area = state.slotId;
  if (area < kCloseBox || area > kAreaCount) return keys::kEsc;
  MouseHide(state);
  MarkWhileHeld(state, kAreas[static_cast<std::size_t>(area - 1)]);
  MouseShow(state);
  return kAreaKeys[static_cast<std::size_t>(area - 1)];
}

void Close(ShellState& state) {
  ResetHotSpots(state);
  state.keyCode = 0;
  state.slotId = 0;
}

}  // namespace

void RunCalculator(ShellState& state) {
  state.calc.calcDisplay = "         0.00";
  DrawWindow(state);
  SetCalculatorHotSpots(state);
  StartNewEntry(state);

  for (;;) {
    KeyCode key = NextKey(state);
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
    state.calc.calcHexView = kFalse;
    switch (key) {
      case keys::kEsc: return Close(state);
      case keys::kTab:
        RunScreenSaver(state);
        break;
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        TypeDigit(state, key - '0');
        break;
      case '.': TypePoint(state); break;
      case 'S':
      case keys::kSpace:
        state.calc.calcEntry = WrappingNegate(state.calc.calcEntry);
        RefreshDisplay(state);
        break;
      case 'H': ShowHexadecimal(state); break;
      case keys::kEnter:
      case '=': Operate(state, 0); break;
      case '+': case '-': case '*': case '/': case '\\': Operate(state, key); break;
      case 'M':
        state.calc.calcMemory = state.calc.calcEntry;
        WriteMemoryMark(state);
        StartNewEntry(state);
        break;
      case 'R':
        state.calc.calcEntry = state.calc.calcMemory;
        StartNewEntry(state);
        break;
      case 'C':
        ClearRegisters(state);
        StartNewEntry(state);
        break;
      case 'E':
        state.calc.calcEntry = 0;
        StartNewEntry(state);
        break;
      default: RefreshDisplay(state); break;
    }
  }
}

}  // namespace kestran
