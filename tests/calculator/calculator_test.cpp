// The calculator as the user drives it: Alt+N on the desktop, then keys and
// clicks, read back from the display's character cells on the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/shell_rig.h"
#include "desktop/desktop_drawing.h"
#include "support/golden.h"
#include "support/recording_host.h"
#include "support/screen_cells.h"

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

// A desktop of one icon, the calculator opened with Alt+N, then the steps.
struct Calculator : ShellRig {
  Calculator() { WriteNumberedMenu(directory.File("MAIN.MNU"), 1); }

  headless::SessionResult Play(const std::string& steps) { return Run("MAIN", "key Enter\nkey Alt+N\n" + steps); }
  headless::SessionResult Type(const std::string& sequence) { return Play(TapeOf(sequence)); }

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

}  // namespace
}  // namespace kestran::testing
