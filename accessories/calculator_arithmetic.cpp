#include "accessories/calculator_arithmetic.h"

#include <cstdlib>
#include <limits>

#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::int32_t kMostNegative = std::numeric_limits<std::int32_t>::min();

// Signed overflow is undefined in C++; unsigned arithmetic wraps modulo 2^32,
// and turning the result back into a signed value keeps its two's complement
// bits, which is what the calculator's registers did.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t WrappingSubtract(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

int Sign(std::int32_t value) { return (value > 0) - (value < 0); }

// The product test: a × b, divided by b again, must give a back. The one
// quotient that has no 32-bit value (the most negative value divided by -1)
// only arises from a product that passed the limit, so it is an overflow too.
bool ProductOverflows(std::int32_t a, std::int32_t b) {
  if (b == 0) return false;
  if (b == -1) return a == kMostNegative;
  return WrappingMultiply(a, b) / b != a;
}

std::optional<std::int32_t> Add(std::int32_t a, std::int32_t b) {
  const std::int32_t r = WrappingAdd(a, b);
  if ((b > 0 && r < a) || (b < 0 && r > a)) return std::nullopt;
  return r;
}

std::optional<std::int32_t> Subtract(std::int32_t a, std::int32_t b) {
  const std::int32_t r = WrappingSubtract(a, b);
  if ((b > 0 && r > a) || (b < 0 && r < a)) return std::nullopt;
  return r;
}

// An entry without decimals (typed without a point, recalled, or a result)
// counts in whole units: 2.50 so multiplies as 2.
std::optional<std::int32_t> Multiply(std::int32_t a, std::int32_t b, DecimalState decimalState) {
  const bool wholeUnits = decimalState == DecimalState::NoPoint;
  const std::int32_t multiplier = wholeUnits ? b / 100 : b;
  if (ProductOverflows(a, multiplier)) return std::nullopt;
  std::int32_t r = 0;
  if (multiplier != 0) {
    const std::int32_t product = WrappingMultiply(a, multiplier);
    r = wholeUnits ? product : product / 100;
  }
  if (r != 0 && Sign(r) != Sign(a) * Sign(b)) return std::nullopt;
  return r;
}

// a × 100 / b truncated toward zero, in pieces that stay near 32 bits: the
// whole quotient in hundredths, plus the remainder's share of a hundredth.
std::optional<std::int32_t> Divide(std::int32_t a, std::int32_t b) {
  if (b == 0) return std::nullopt;
  // A processor refuses this quotient and its remainder outright; it has no
  // 32-bit value, so it is an overflow like any other.
  if (a == kMostNegative && b == -1) return std::nullopt;
  const std::int32_t wholeQuotient = a / b;
  // Wrapped, the hundredths of a large quotient could come back as a wrong
  // number of the right sign (9999999.99 / 0.01 as 12157520.92), which the
  // sign test below cannot see.
  if (ProductOverflows(wholeQuotient, 100)) return std::nullopt;
  // The remainder's share is under 100 hundredths, so it always fits; the
  // remainder times 100 is worked out in 64 bits, where 32 bits would wrap it
  // for a large b and turn a plain quotient (5000000 / 7000000) into an error.
  const auto share = static_cast<std::int32_t>(static_cast<std::int64_t>(a % b) * 100 / b);
  const std::int32_t r = WrappingAdd(WrappingMultiply(wholeQuotient, 100), share);
  if (r != 0 && Sign(r) != Sign(a) / Sign(b)) return std::nullopt;
  return r;
}

}  // namespace

std::string FormatCalculatorValue(std::int32_t hundredths) {
  const std::int64_t value = hundredths;
  const std::int64_t magnitude = std::llabs(value);
  const auto cents = static_cast<int>(magnitude % 100);
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  return text;
}

std::string CalculatorHexText(std::int32_t hundredths) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto bits = static_cast<std::uint32_t>(hundredths / 100);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[bits % 16]);
    bits /= 16;
  } while (bits != 0);
  return text;
}

std::int32_t WrappingNegate(std::int32_t value) { return WrappingSubtract(0, value); }

std::optional<std::int32_t> EntryWithDigit(std::int32_t entry, int digit, DecimalState decimalState) {
  // Worked out in 64 bits: the candidate's true magnitude decides, so a
  // number too long to type is refused rather than wrapped into range.
  const std::int64_t current = entry;
  std::int64_t candidate = 0;
  switch (decimalState) {
    case DecimalState::NoPoint: candidate = current * 10; digit *= 100; break;
    case DecimalState::PointTyped: candidate = current; digit *= 10; break;
    case DecimalState::OneDecimalTyped: candidate = current; break;
    case DecimalState::BothDecimalsTyped:
    default: return std::nullopt;
  }
  candidate += entry < 0 ? -digit : digit;
  if (std::llabs(candidate) > kLargestTypedHundredths) return std::nullopt;
  return static_cast<std::int32_t>(candidate);
}

std::optional<std::int32_t> Calculate(KeyCode operatorKey, std::int32_t accumulator, std::int32_t entry,
                                      DecimalState decimalState) {
  switch (operatorKey) {
    case '+': return Add(accumulator, entry);
    case '-': return Subtract(accumulator, entry);
    case '*': return Multiply(accumulator, entry, decimalState);
    case '/':
    case '\\': return Divide(accumulator, entry);
    default: return entry;
  }
}

}  // namespace kestran
