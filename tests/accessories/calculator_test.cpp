// The calculator as the user drives it: Alt+N on the desktop, then keys and
// clicks, read back from the display's character cells on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "accessories/accessory_rig.h"
#include "desktop/desktop_drawing.h"
#include "support/golden.h"
#include "support/recording_host.h"
#include "support/text_cells.h"

namespace kestran::testing {
namespace {

constexpr int kFrame = 0x70;
constexpr int kRed = 0x74;
const std::string kError = "Error";

// Words of a key sequence: a key name for the tape's `key` step, or text
// that is typed character by character.
bool IsKeyName(const std::string& word) {
  static const char* const kNames[] = {"Enter", "Esc",  "Tab",   "Space", "Backspace", "Up",
                                       "Down",  "Left", "Right", "Home",  "Alt+N",     "F1"};
  for (const char* name : kNames) {
    if (word == name) return true;
  }
  return false;
}

std::string TapeOf(const std::string& sequence) {
  std::istringstream words(sequence);
  std::string tape;
  for (std::string word; words >> word;) tape += (IsKeyName(word) ? "key " : "type ") + word + "\n";
  return tape;
}

std::string RightAligned(const std::string& text) { return std::string(13 - text.size(), ' ') + text; }

// A desktop of one icon over a many-coloured wallpaper tile, where the black
// shadow shows, the calculator opened with Alt+N, then the steps.
struct Calculator : AccessoryDesktop {
  Calculator() : AccessoryDesktop(1) { WriteWallpaperFile(directory.File("PAPER.ICN"), 1, "1   "); }

  common::RunResult Play(const std::string& steps) { return AccessoryDesktop::Play("key Alt+N\n" + steps); }
  common::RunResult Type(const std::string& sequence) { return Play(TapeOf(sequence)); }

  // The 13 display cells, black on light grey (red for the error text).
  std::string Display(int attribute = kFrame) { return CellText(Machine(), 12, 34, 13, attribute); }
  char MemoryMark() { return CellCharacter(Machine(), 12, 33, kFrame); }
};

struct SequenceCase {
  const char* keys;
  std::string shown;  // right-aligned in the display; "Error" in red
  char mark = ' ';    // the memory mark beside it
};

// The calculator's behaviour, key sequence by key sequence.
const SequenceCase kSequences[] = {
    {"", "0.00"},
    // Typing digits and the decimal point.
    {"123.45", "123.45"},
    {"123.456", "123.45"},  // both decimals typed: further digits are ignored
    {". 5", "0.50"},
    {". . 5", "0.50"},  // a second point is ignored
    {". 5 . 5", "0.55"},
    {"0 . 0 5", "0.05"},
    {"0 0 7", "7.00"},  // leading zeros start no number
    {"1.005", "1.00"},
    {"9999999", "9999999.00"},
    {"99999999", "9999999.00"},  // one digit too many is ignored
    {"9999999.99", "9999999.99"},
    {"9999999.999", "9999999.99"},
    {"8000000 0", "8000000.00"},  // too long even where 32 bits would wrap it into range
    {"2147483 6", "2147483.00"},
    {"1 2 Backspace Left Up 3", "123.00"},  // keys the calculator does not know do nothing
    // Sign change.
    {"5 S 3", "-53.00"},
    {"S 1 2", "12.00"},  // S on 0.00 leaves it, and the next digits are positive
    {"5 Space", "-5.00"},
    {"1.2 S 5", "-1.25"},
    // Evaluation from left to right, equals and Enter.
    {"2 + 3 * 4 =", "20.00"},
    {"2 + 3 Enter", "5.00"},
    {"4.25 =", "4.25"},  // equals with nothing pending shows the entry
    {"2 + 3 + ", "5.00"},
    {"9 - 12.5 =", "-3.50"},
    // Division truncates toward zero; "\" divides like "/".
    {"7 / 2 =", "3.50"},
    {"1 / 3 =", "0.33"},
    {"2 / 3 =", "0.66"},
    {"1 S / 3 =", "-0.33"},
    {"7 \\ 2 =", "3.50"},
    {"1 / 3 S =", "-0.33"},
    // Multiplication: an operand without decimals counts in whole units.
    {"2 * 2.5 =", "5.00"},
    {"0.5 * =", "0.25"},  // an operand below 1.00 counts as having decimals
    {"2.5 * =", "5.00"},  // the repeated 2.50 is a result: 2 whole units
    {"2.5 M 3 * R =", "6.00", '*'},
    {"5 * 0 =", "0.00"},
    {"1.5 * 1.5 =", "2.25"},
    {"0.03 * 0.5 =", "0.01"},
    {"5 S * 0.5 S =", "2.50"},
    // Clear and clear entry; C keeps the pending operator with the accumulator 0.
    {"5 * C 3 =", "0.00"},
    {"5 - C 3 =", "-3.00"},
    {"2 + 7 E 3 =", "5.00"},
    // Memory.
    {"M", "0.00"},  // M with the entry 0 leaves no mark
    {"2.5 M", "2.50", '*'},
    {"2.5 M 7 R", "2.50", '*'},
    {"2.5 M C", "0.00"},
    {"2.5 M 0 M", "0.00"},
    {"2.5 M 1 + R =", "3.50", '*'},
    // Lower-case letters act like their capitals.
    {"5 s", "-5.00"},
    {"2.5 m 7 r", "2.50", '*'},
    {"2.5 m c", "0.00"},
    {"9 e", "0.00"},
    {"255 h", "FF"},
    // Hexadecimal view: the integer part, until the next key.
    {"255 H", "FF"},
    {"255.99 H", "FF"},
    {"1 S H", "FFFFFFFF"},
    {"0.5 S H", "0"},
    {"0 H", "0"},
    {"255 H Up", "255.00"},
    {"255 H 1", "2551.00"},  // H changes no mark: the number goes on
    {"255 H H", "FF"},
    // Division by zero and overflow: the error text, then a swallowed key.
    {"5 / 0 =", kError},
    {"5 / 0 = 7", "0.00"},
    {"5 / 0 = 7 8", "8.00"},
    {"2 M 5 / 0 = Enter", "0.00"},  // the memory and its mark are cleared
    {"5 / 0 - 7 3 =", "-3.00"},     // the operator that met the error is pending
    {"5 / 0 = 7 3 =", "3.00"},
    {"5 / 0 = Esc", "0.00"},  // the swallowed key does not close the window
    {"9999999 + 9999999 + 9999999 =", kError},
    {"100000 * 100000 =", kError},
    // The limits of a sum: 21474836.47 and -21474836.48.
    {"9999999.99 + 9999999.99 + 1474836.49 =", "21474836.47"},
    {"9999999.99 + 9999999.99 + 1474836.50 =", kError},
    {"9999999.99 S - 9999999.99 - 1474836.50 =", "-21474836.48"},
    {"9999999.99 S - 9999999.99 - 1474836.51 =", kError},
    {"9999999.99 S + 9999999.99 S - 1474836.51 =", kError},
    {"9999999.99 - 9999999.99 S + 1474836.49 =", "21474836.47"},
    {"9999999.99 - 9999999.99 S - 1474836.50 S =", kError},
    // The most negative value: divided by -0.01 or -1, multiplied by -1 or
    // -0.01, its result has no 32-bit value.
    {"9999999.99 S - 9999999.99 - 1474836.50 = / .01 S =", kError},
    {"9999999.99 S - 9999999.99 - 1474836.50 = / 1 S =", kError},
    {"9999999.99 S - 9999999.99 - 1474836.50 = / 1 =", "-21474836.48"},
    {"9999999.99 S - 9999999.99 - 1474836.50 = * 1 S =", kError},
    {"9999999.99 S - 9999999.99 - 1474836.50 = * .01 S =", kError},
    {"9999999.99 S - 9999999.99 - 1474836.50 = * 1 =", "-21474836.48"},
    {"9999999.99 S - 9999999.99 - 1474836.50 = S", "-21474836.48"},  // the sign change wraps
    // The limits of a product in whole units, and of one with decimals,
    // whose product in ten-thousandths must fit.
    {"9999999 * 2 =", "19999998.00"},
    {"9999999 * 3 =", kError},
    {"9999999 S * 2 =", "-19999998.00"},
    {"9999999 S * 3 =", kError},
    {"9999999.99 + 9999999.99 + 1474836.49 = * 1 =", "21474836.47"},
    {"4634 * 46.34 =", "214739.56"},
    {"4634 * 46.35 =", kError},
    // The limits of a quotient. Its whole hundredths must fit: wrapped, they
    // could come back with the right sign (9999999.99 / 0.01 as 12157520.92,
    // 9999999.99 / 0.2 as 7050326.99).
    {"9999999.99 / 0.5 =", "19999999.98"},
    {"9999999.99 / 0.47 =", "21276595.72"},
    {"9999999.99 / 0.46 =", kError},
    {"9999999.99 / 0.25 =", kError},
    {"9999999.99 / 0.2 =", kError},
    {"9999999.99 / 0.01 =", kError},
    {"9999999.99 S / 0.5 =", "-19999999.98"},
    {"9999999.99 S / 0.47 =", "-21276595.72"},
    {"9999999.99 S / 0.46 =", kError},
    {"9999999.99 + 9999999.99 + 1474836.49 = / 1 =", "21474836.47"},
    {"9999999.99 + 9999999.99 + 1474836.49 = / 1 S =", "-21474836.47"},
    // The remainder's share of a large divisor: no wrap turns it into an error.
    {"5000000 / 7000000 =", "0.71"},
    {"5000000 S / 7000000 =", "-0.71"},
    // Registers kept between openings: the entry, the pending operator, the memory.
    {"2 + Esc Alt+N 3 =", "5.00"},
    {"2.5 M Esc Alt+N", "2.50", '*'},
    {"2.5 M Esc Alt+N C", "0.00"},
    {"1 . Esc Alt+N 5", "5.00"},  // each opening starts a new number
};

TEST(Calculator, KeySequencesShowTheirDisplays) {
  for (const SequenceCase& c : kSequences) {
    Calculator calculator;
    const auto result = calculator.Type(c.keys);
    EXPECT_TRUE(result.tapeRanOut) << c.keys;
    const bool error = c.shown == kError;
    EXPECT_EQ(calculator.Display(error ? kRed : kFrame), RightAligned(c.shown)) << "keys: " << c.keys;
    EXPECT_EQ(calculator.MemoryMark(), c.mark) << "keys: " << c.keys;
  }
}


// The window as the definition draws it: the frame and legend black on light
// grey, the coloured legend letters, and the black shadow below and right.
TEST(Calculator, DrawsTheWindowTheColouredLegendAndTheShadow) {
  Calculator calculator;
  calculator.Play("");
  const pc::Machine& machine = calculator.Machine();
  const std::string lines[] = {
      "\xC9[\xFE]" + std::string(14, '\xCD') + "\xBB",
      "\xBA\xDA" + std::string(15, '\xC4') + "\xBF\xBA",
      "\xBA\xC3          0.00 \xB4\xBA",  // the display, and no memory mark
      "\xBA\xC0" + std::string(15, '\xC4') + "\xD9\xBA",
      "\xBA [?] [?] [?] [c?]\xBA",  // '?': the coloured letters, read below
      "\xBA [7] [8] [9] [?] \xBA",
      "\xBA [4] [5] [6] [?] \xBA",
      "\xBA [1] [2] [3] [?] \xBA",
      "\xBA [0] +S- [.] [?] \xBA",
      "\xBA [      ?      ] \xBA",
      "\xC8" + std::string(17, '\xCD') + "\xBC",
  };
  for (int k = 0; k < 11; ++k) EXPECT_EQ(CellText(machine, 10 + k, 31, 19, kFrame), lines[k]) << "row " << 10 + k;

  struct Mark {
    char character;
    int row, column, attribute;
  };
  const Mark marks[] = {{'M', 14, 34, 0x72}, {'R', 14, 38, 0x72},  {'C', 14, 42, 0x74}, {'E', 14, 47, 0x74},
                        {'\xF6', 15, 46, 0x75}, {'*', 16, 46, 0x75}, {'-', 17, 46, 0x75}, {'+', 18, 46, 0x75},
                        {'=', 19, 40, 0x75}};
  for (const Mark& mark : marks) {
    EXPECT_EQ(CellCharacter(machine, mark.row, mark.column, mark.attribute), mark.character)
        << "row " << mark.row << " column " << mark.column;
  }

  EXPECT_TRUE(CellsHold(machine, 21, 33, std::string(19, '\xDB'), 0x00));
  for (int row = 11; row <= 20; ++row) EXPECT_TRUE(CellsHold(machine, row, 50, "\xDB\xDB", 0x00));
  EXPECT_EQ(calculator.State().hotSpotCount, 22);
}

TEST(Golden, CalculatorAfterAComputationWithTheMemoryMark) {
  Calculator calculator;
  calculator.Type("2.5 M 2 + 3 * 4 =");
  EXPECT_EQ(CompareWithGolden(calculator.Machine(), "calculator-computed"), "");
}

// Where the definition puts each click area: the close box, the keys of the
// legend rows 14 to 18 by row i and column j, and the "=" bar.
struct Area {
  int top, left, bottom, right;
  const char* key;  // what the area stands for, as a tape word
};

std::vector<Area> Areas() {
  std::vector<Area> areas = {{144, 248, 159, 271, "Esc"}};
  const char* legend[5][4] = {
      {"M", "R", "C", "E"}, {"7", "8", "9", "/"}, {"4", "5", "6", "*"}, {"1", "2", "3", "-"}, {"0", "S", ".", "+"}};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) {
      const int top = 208 + 16 * i;
      const int left = 252 + 32 * j;
      areas.push_back({top, left, top + 15, left + 31, legend[i][j]});
    }
  }
  areas.push_back({288, 252, 303, 379, "="});
  return areas;
}

// Memory 3.00, 1.00 + pending, 12 typed: every key leaves a different state.
const std::string kBeforeClick = "3 M 1 + 12";

struct Registers {
  std::int32_t entry, accumulator, memory;
  KeyCode pending;
  DecimalState decimalState;
  Truth newEntry;
  std::int16_t hotSpots;
  bool operator==(const Registers&) const = default;
};

Registers RegistersOf(const ShellState& state) {
  const CalculatorState& calc = state.calc;
  return {calc.calcEntry,        calc.calcAccumulator, calc.calcMemory,   calc.calcPendingOperator,
          calc.calcDecimalState, calc.calcNewEntry,    state.hotSpotCount};
}

std::ostream& operator<<(std::ostream& out, const Registers& r) {
  return out << "entry " << r.entry << ", accumulator " << r.accumulator << ", memory " << r.memory
             << ", pending " << r.pending << ", decimal state " << static_cast<int>(r.decimalState)
             << ", new entry " << r.newEntry << ", hot spots " << r.hotSpots;
}

// The decimal state holds the same numbers as it always has: 0 no point
// typed, -2 a point and no decimal yet, -1 one decimal, 1 both.
TEST(Calculator, DecimalStateStoresItsNumbers) {
  struct Case {
    const char* keys;
    std::int16_t stored;
  };
  const Case cases[] = {
      {"", 0},         {"12", 0},        {"12 .", -2},     {"12 . 3", -1}, {"12 . 3 4", 1},
      {"12 . 3 4 5", 1}, {"1 . 5 .", -1}, {"0 . 0 5", 1},   {". 5 +", 0},   {"0.5 * = 7", 0},
  };
  for (const Case& c : cases) {
    Calculator calculator;
    calculator.Type(c.keys);
    EXPECT_EQ(static_cast<std::int16_t>(calculator.State().calc.calcDecimalState), c.stored) << '"' << c.keys << '"';
  }
}

TEST(Calculator, EachClickAreaActsLikeItsKeyFromCornerToCorner) {
  for (const Area& area : Areas()) {
    Calculator typed;
    typed.Type(kBeforeClick + " " + area.key);
    const Registers expected = RegistersOf(typed.State());
    const std::string display = typed.Display();

    const int points[][2] = {{area.left, area.top},
                             {area.right, area.bottom},
                             {(area.left + area.right) / 2, (area.top + area.bottom) / 2}};
    for (const auto& point : points) {
      for (const char* button : {"left", "right"}) {
        Calculator clicked;
        const std::string click = "click " + std::string(button) + " " + std::to_string(point[0]) + " " +
                                  std::to_string(point[1]) + "\n";
        clicked.Play(TapeOf(kBeforeClick) + click);
        EXPECT_EQ(RegistersOf(clicked.State()), expected) << area.key << " clicked at " << click;
        EXPECT_EQ(clicked.Display(), display) << area.key << " clicked at " << click;
      }
    }
  }
}

TEST(Calculator, AClickBesideTheKeysClosesIt) {
  const int points[][2] = {
      {251, 216},  // left of [M]
      {380, 216},  // right of [cE]
      {300, 207},  // above the keys, on the display's frame
      {300, 304},  // below the "=" bar
      {272, 150},  // right of the close box
      {300, 184},  // the display
      {40, 40},    // the first icon on the desktop
  };
  for (const auto& point : points) {
    Calculator calculator;
    const std::string click = "click left " + std::to_string(point[0]) + " " + std::to_string(point[1]) + "\n";
    const auto result = calculator.Play("type 7\n" + click);
    EXPECT_TRUE(result.tapeRanOut) << click;
    EXPECT_EQ(calculator.State().hotSpotCount, 59) << click;
    EXPECT_EQ(calculator.State().calc.calcEntry, 700) << click;
    // The page is drawn again over the window.
    EXPECT_NE(CellText(calculator.Machine(), 12, 34, 13, kFrame), "         7.00") << click;
  }
}

TEST(Calculator, EveryWayOutRestoresTheDesktopsHotSpots) {
  ShellState desktop;
  ResetHotSpots(desktop);
  for (const char* way : {"key Esc\n", "type 5/0=\nkey Enter\nkey Esc\n", "click left 260 150\n",
                          "click right 100 400\n", "key Tab\nwait 30t\nkey a\n"}) {  // Tab: the screen saver, ended by a key
    Calculator calculator;
    calculator.Play(way);
    const ShellState& state = calculator.State();
    EXPECT_EQ(state.hotSpotCount, desktop.hotSpotCount) << way;
    for (std::size_t k = 0; k < desktop.hotSpotTable.size(); ++k) {
      const HotSpot& a = state.hotSpotTable[k];
      const HotSpot& b = desktop.hotSpotTable[k];
      EXPECT_TRUE(a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.id == b.id)
          << way << " entry " << k + 1;
    }
    EXPECT_EQ(state.keyCode, 0) << way;
    EXPECT_EQ(state.slotId, 0) << way;
    // Back on the desktop: Alt+N opens the calculator again.
    Calculator again;
    again.Play(std::string(way) + "key Alt+N\n");
    EXPECT_EQ(again.State().hotSpotCount, 22) << way;
  }
}

TEST(Calculator, AHeldClickFramesItsKeyInWhiteUntilTheButtonIsReleased) {
  // [8]: legend row 1, column 1.
  const int top = 224, left = 284, bottom = 239, right = 315;
  auto frameColours = [&](Calculator& calculator) {
    std::vector<int> colours;
    for (int x = left; x <= right; ++x) {
      colours.push_back(PixelAt(calculator.Machine(), x, top - 2));
      colours.push_back(PixelAt(calculator.Machine(), x, bottom + 2));
    }
    for (int y = top - 2; y <= bottom + 2; ++y) {
      colours.push_back(PixelAt(calculator.Machine(), left, y));
      colours.push_back(PixelAt(calculator.Machine(), right, y));
    }
    return colours;
  };
  Calculator held;
  held.Play("press left 300 230\n");
  const auto whileHeld = frameColours(held);
  EXPECT_EQ(std::count(whileHeld.begin(), whileHeld.end(), 15), static_cast<long>(whileHeld.size()));
  EXPECT_EQ(held.Display(), "         0.00");  // the key acts when the button is let go
  EXPECT_EQ(PixelAt(held.Machine(), left + 1, top - 1), 7);  // just inside the frame: untouched

  Calculator released;
  released.Play("press left 300 230\nrelease left\n");
  const auto afterwards = frameColours(released);
  EXPECT_EQ(std::count(afterwards.begin(), afterwards.end(), 7), static_cast<long>(afterwards.size()));
  EXPECT_EQ(released.Display(), "         8.00");
}

TEST(Calculator, TheClockRunsWhileItIsOpen) {
  Calculator calculator;
  calculator.Play("wait 1s\n");
  const std::int32_t first = calculator.State().nextClockTick;
  Calculator later;
  later.Play("wait 1s\nwait 3s\n");
  EXPECT_EQ(later.State().hotSpotCount, 22);
  EXPECT_GE(later.State().nextClockTick - first, 3 * 18);
}

TEST(Calculator, ThePopUpMenusCalculatorItemOpensItWithItsRegisters) {
  Calculator calculator;
  // Item 2 of the menu; a number left from an opening with Alt+N is still there.
  calculator.AccessoryDesktop::Play("key Alt+N\ntype 4.5M\nkey Esc\nkey F1\nkey Down\nkey Enter\ntype +1=\n");
  EXPECT_EQ(calculator.State().hotSpotCount, 22);
  EXPECT_EQ(calculator.Display(), "         5.50");
  EXPECT_EQ(calculator.MemoryMark(), '*');

  Calculator closed;
  closed.AccessoryDesktop::Play("key F1\nkey Down\nkey Enter\ntype 7\nkey Esc\n");
  EXPECT_TRUE(DesktopHotSpots(closed.State()));
  EXPECT_EQ(closed.State().calc.calcEntry, 700);
}

TEST(Calculator, TheErrorTextSwallowsAClickWithoutFramingItsKey) {
  // [7]: legend row 1, column 0.
  const int top = 224, left = 252, right = 283;
  Calculator held;
  held.Play("type 5/0=\npress left 268 232\n");
  EXPECT_EQ(held.Display(kRed), "        Error");
  for (int x = left; x <= right; ++x) EXPECT_NE(PixelAt(held.Machine(), x, top - 2), 15) << x;

  Calculator released;
  released.Play("type 5/0=\nclick left 268 232\n");
  EXPECT_EQ(released.Display(), "         0.00");
  EXPECT_EQ(released.State().calc.calcEntry, 0);
  EXPECT_EQ(released.State().hotSpotCount, 22);
}

// Tab, or the idle limit inside the calculator's input wait, starts the screen
// saver, which ends on the desktop; the registers stay as they were, so the
// next opening goes on with the pending 7.00 + and the memory.
TEST(Calculator, TheScreenSaverLeavesItsRegistersAsTheyWere) {
  for (const char* saver : {"key Tab\nwait 30t\n", "wait 300s\n"}) {
    Calculator calculator;
    calculator.Play(std::string("type 2.5M7+3\n") + saver + "key a\nwait 2t\n");
    EXPECT_TRUE(DesktopHotSpots(calculator.State())) << saver;
    EXPECT_NE(CellText(calculator.Machine(), 12, 34, 13, kFrame), "         3.00") << saver;

    Calculator reopened;
    reopened.Play(std::string("type 2.5M7+3\n") + saver + "key a\nwait 2t\nkey Alt+N\n");
    EXPECT_EQ(reopened.Display(), "         3.00") << saver;
    EXPECT_EQ(reopened.MemoryMark(), '*') << saver;
    Calculator computed;
    computed.Play(std::string("type 2.5M7+3\n") + saver + "key a\nwait 2t\nkey Alt+N\ntype =\n");
    EXPECT_EQ(computed.Display(), "        10.00") << saver;
  }
}

}  // namespace
}  // namespace kestran::testing
