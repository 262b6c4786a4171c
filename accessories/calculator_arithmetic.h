#pragma once
// The calculator's fixed-point arithmetic on signed 32-bit counts of
// hundredths: typing a digit, the four operations with their overflow tests,
// and the display texts. Results wrap as 32-bit two's complement registers
// do; the overflow tests look at the wrapped values.
#include <cstdint>
#include <optional>
#include <string>

#include "state/shell_state.h"
#include "state/types.h"

namespace kestran {

// 9999999.99, the largest magnitude a typed number may have.
inline constexpr std::int32_t kLargestTypedHundredths = 999'999'999;

// "-" for a negative value, the integer part without leading zeros ("0" for
// none), ".", and exactly two decimals: 7 gives "0.07", -123456 "-1234.56".
std::string FormatCalculatorValue(std::int32_t hundredths);

// The integer part (truncated toward zero) in upper-case hexadecimal without
// leading zeros; a negative one as its 32-bit two's complement.
std::string CalculatorHexText(std::int32_t hundredths);

// -value as a 32-bit register gives it: the most negative value stays itself.
std::int32_t WrappingNegate(std::int32_t value);

// The entry after typing digit 0..9 in the given decimal state, or nothing
// when the digit is ignored (both decimals typed, or the typed number would
// pass 9999999.99). A negative entry grows in magnitude.
std::optional<std::int32_t> EntryWithDigit(std::int32_t entry, int digit, DecimalState decimalState);

// accumulator (operator) entry for "+", "-", "*", "/" and "\", or nothing on
// overflow or division by zero. The decimal state decides the multiplication
// rule: an entry with no point multiplies by its whole units.
std::optional<std::int32_t> Calculate(KeyCode operatorKey, std::int32_t accumulator, std::int32_t entry,
                                      DecimalState decimalState);

}  // namespace kestran
