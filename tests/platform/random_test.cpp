/*
 * Checks a random number generator made of three small ones, whose states s1, s2 and s3 move on at
 * each draw. RandomInt adds the three new states as a 16-bit word and returns the sum modulo n +
 * 1, so n itself can come up. RandomSeed replaces s1 and puts s2 and s3 back to their starting
 * values, so a seed fixes all that follows.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "state/shell_state.h"

namespace kestran::testing {
namespace {

TEST(RandomTest, TheUnseededSequence) {
  // Worked out by hand from the state 7397, 29447, 802.
  struct Draw {
    std::int16_t n;
    std::int16_t expected;
    RandomState after;
  };
  const Draw draws[] = {
      {0, 0, {13223, 13045, 14832}},           // sum 41100
      {10, 10, {7405, 27147, 11218}},          // sum 45770
      {100, 41, {14655, 18272, 9130}},         // sum 42057
      {447, 201, {1565, 318, 22510}},          // sum 24393
      {608, 439, {17967, 25415, 31728}},       // sum 9574
      {32767, 5561, {4535, 29106, 4688}},      // sum 38329
      {-2, -23217, {25261, 16200, 858}},       // sum 42319 modulo 65535, as a word
  };
  // One state serves the whole table, so the rows depend on their order. In the fifth the states
  // add up to 75110, which wraps to 9574, and 9574 modulo 609 gives 439.
  ShellState state;
  for (const Draw& d : draws) {
    SCOPED_TRACE(d.n);
    EXPECT_EQ(RandomInt(state, d.n), d.expected);
    EXPECT_EQ(state.random.s1, d.after.s1);
    EXPECT_EQ(state.random.s2, d.after.s2);
    EXPECT_EQ(state.random.s3, d.after.s3);
  }
}

TEST(RandomTest, TheFirstDrawAfterASeed) {
  struct Case {
    std::int16_t seed;
    RandomState after;
    std::uint16_t sum;
  };
  const Case cases[] = {
      {1, {179, 13045, 14832}, 28056},
      {-25536, {15922, 13045, 14832}, 43799},  // seed 40000 as a word: the product needs 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    ShellState state;
    RandomInt(state, 10);  // earlier draws do not matter
    RandomSeed(state, c.seed);
    EXPECT_EQ(static_cast<std::uint16_t>(RandomInt(state, -1)), c.sum);
    EXPECT_EQ(state.random.s1, c.after.s1);
    EXPECT_EQ(state.random.s2, c.after.s2);
    EXPECT_EQ(state.random.s3, c.after.s3);
  }
}

TEST(RandomTest, ASeedDeterminesTheSequence) {
  ShellState state;
  RandomSeed(state, 1234);
  std::vector<std::int16_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(RandomInt(state, 608));
  RandomInt(state, 5);
  RandomSeed(state, 1234);
  std::vector<std::int16_t> again;
  for (int i = 0; i < 20; ++i) again.push_back(RandomInt(state, 608));
  EXPECT_EQ(first, again);
}

TEST(RandomTest, SeedZeroKeepsTheFirstGeneratorAtZero) {
  ShellState state;
  RandomSeed(state, 0);
  for (int i = 0; i < 50; ++i) {
    RandomInt(state, 447);
    // The step multiplies the state, so 0 stays 0 however many draws are made.
    ASSERT_EQ(state.random.s1, 0);
  }
  EXPECT_NE(state.random.s2, 0);
}

TEST(RandomTest, ZeroAlwaysGivesZero) {
  ShellState state;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(RandomInt(state, 0), 0);
}

TEST(RandomTest, TenGivesElevenValuesFromZeroToTen) {
  ShellState state;
  std::set<std::int16_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::int16_t value = RandomInt(state, 10);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 10);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 11u);
}

TEST(RandomTest, MinusOneReturnsTheWholeSum) {
  ShellState state;
  // n + 1 is 0 here, so no modulo is taken. The sum exceeds 32767 and comes back as -24436; the
  // cast restores 41100.
  EXPECT_EQ(static_cast<std::uint16_t>(RandomInt(state, -1)), 41100);
}

}  // namespace
}  // namespace kestran::testing
