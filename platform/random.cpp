/*
 * Keeps three small generators in state.random; RandomSeed sets all three, and RandomInt steps all
 * three before combining them, so a given seed repeats its sequence.
 */
#include "platform/random.h"

#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::uint16_t kSeed2 = 29447;
constexpr std::uint16_t kSeed3 = 802;

// s := s * a mod m with the full 32-bit product. A state of 0 stays 0.
std::uint16_t Step(std::uint16_t s, std::uint32_t multiplier, std::uint32_t modulus) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(s) * multiplier % modulus);
}
}  // namespace

void RandomSeed(ShellState& state, std::int16_t seed) {
  state.random.s1 = static_cast<std::uint16_t>(seed);
  state.random.s2 = kSeed2;
  state.random.s3 = kSeed3;
}

std::int16_t RandomInt(ShellState& state, std::int16_t n) {
  RandomState& r = state.random;
  r.s1 = Step(r.s1, 179, 32771);
  r.s2 = Step(r.s2, 183, 32779);
  r.s3 = Step(r.s3, 182, 32783);
  // Each state is below its modulus, so the sum can reach 98330; the mask keeps the low word. With
  // n = 9, a sum of 70000 becomes 4464 and the result is 4.
  const std::uint32_t sum = (static_cast<std::uint32_t>(r.s1) + r.s2 + r.s3) & 0xFFFFu;
  std::uint32_t range = static_cast<std::uint16_t>(n + 1);
  if (range == 0) range = 0x10000;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(sum % range));
}

}  // namespace kestran
