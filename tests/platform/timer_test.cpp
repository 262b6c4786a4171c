/*
 * Measures waits and pauses on a simulated clock that moves while the code under test idles. Where
 * a test sets onIdle, that handler decides when ticks pass and keys arrive; its call number starts
 * at 0. WaitTicks idles for time alone, while PauseSeconds idles for input and can be ended by a
 * key.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace kestran::testing {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  std::uint32_t Ticks() const { return rig.machine.Ticks(); }
  void StartAt(std::uint32_t ticks) { rig.machine.SetClock({2024, 3, 9}, ticks); }

  ServicesRig rig;
};

TEST_F(TimerTest, TickCountReadsTheWholeCounter) {
  StartAt(1'000'000);
  EXPECT_EQ(TickCount(rig.state), 1'000'000);
  // The start value needs more than 16 bits and the step is over 65,535, so reading only the low
  // word would fail.
  rig.machine.AdvanceTicks(70'000);
  EXPECT_EQ(TickCount(rig.state), 1'070'000);
}

TEST_F(TimerTest, WaitTicksOfZeroOrLessReturnsAtOnce) {
  // Read as unsigned, -32768 would be a wait of 32,768 ticks.
  for (const std::int16_t n : {std::int16_t{0}, std::int16_t{-5}, std::int16_t{-32768}}) {
    WaitTicks(rig.state, n);
    EXPECT_EQ(rig.host.idleCalls, 0) << n;
  }
}

TEST_F(TimerTest, WaitTicksWaitsForThatManyTicksGivingUpTheSliceForTime) {
  for (const std::int16_t n : {std::int16_t{1}, std::int16_t{5}, std::int16_t{18}}) {
    const std::uint32_t start = Ticks();
    rig.host.kinds.clear();
    WaitTicks(rig.state, n);
    EXPECT_EQ(Ticks() - start, static_cast<std::uint32_t>(n));
    for (pc::WaitKind kind : rig.host.kinds) EXPECT_EQ(kind, pc::WaitKind::Time);
  }
}

TEST_F(TimerTest, WaitTicksLastsBetweenNMinusOneAndNPeriods) {
  // A tick every fourth slice, the first one right away.
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int call) {
    // Ticks fall on calls 0, 4 and 8, so the third can come after nine slices, within the bounds
    // of 8 and 12 below.
    if (call % 4 == 0) machine.AdvanceTicks(1);
  };
  WaitTicks(rig.state, 3);
  EXPECT_EQ(Ticks(), 3u);
  EXPECT_GE(rig.host.idleCalls, 2 * 4);
  EXPECT_LE(rig.host.idleCalls, 3 * 4);
}

TEST_F(TimerTest, WaitTicksCountsTicksThatPassedInOneSlice) {
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int) { machine.AdvanceTicks(3); };
  WaitTicks(rig.state, 5);
  // After one slice 3 ticks have passed, after two 6, which is past the 5 asked for.
  EXPECT_EQ(rig.host.idleCalls, 2);
}

TEST_F(TimerTest, WaitTicksGoesOnAcrossMidnight) {
  StartAt(pc::kTicksPerDay - 2);
  WaitTicks(rig.state, 5);
  // Two ticks reach midnight, where the counter starts again from 0, and the other three follow
  // it.
  EXPECT_EQ(Ticks(), 3u);
  EXPECT_EQ(rig.machine.Today().day, 10);
}

TEST_F(TimerTest, PauseSecondsWaitsEighteenTicksASecond) {
  struct Case {
    std::int32_t seconds;
    std::uint32_t ticks;
  };
  // The counts match 18.2 ticks a second with the fraction dropped: one second gives 18, but ten
  // give 182, not 180.
  for (const Case c : {Case{1, 18}, Case{10, 182}, Case{60, 1092}}) {
    const std::uint32_t start = Ticks();
    PauseSeconds(rig.state, c.seconds);
    EXPECT_EQ(Ticks() - start, c.ticks) << c.seconds;
  }
  for (pc::WaitKind kind : rig.host.kinds) EXPECT_EQ(kind, pc::WaitKind::Input);
}

TEST_F(TimerTest, PauseSecondsGoesOnAcrossMidnight) {
  StartAt(pc::kTicksPerDay - 5);
  PauseSeconds(rig.state, 1);
  EXPECT_EQ(Ticks(), 13u);
}

TEST_F(TimerTest, PauseSecondsEndsAtAKeyAndLeavesIt) {
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int call) {
    machine.AdvanceTicks(1);
    if (call == 4) machine.Keyboard().KeyPressed(0x1C0D);
  };
  PauseSeconds(rig.state, 1);
  EXPECT_EQ(rig.host.idleCalls, 5);
  // The key is still in the buffer for the caller to read.
  EXPECT_EQ(rig.machine.Keyboard().CheckKeystroke(), std::optional<std::uint16_t>(0x1C0D));
}

TEST_F(TimerTest, PauseSecondsReturnsAtOnceWhenAKeyAlreadyWaits) {
  rig.machine.Keyboard().KeyPressed(0x1E61);
  PauseSeconds(rig.state, 1);
  // No idle call at all means the keyboard is looked at before the first wait.
  EXPECT_EQ(rig.host.idleCalls, 0);
}

TEST_F(TimerTest, PauseSecondsOfZeroWaitsForAKeyAlone) {
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int call) {
    machine.AdvanceTicks(1);
    if (call == 99) machine.Keyboard().KeyPressed(0x1E61);
  };
  // Zero sets no time limit: only the key, pressed in the hundredth call, ends the pause.
  PauseSeconds(rig.state, 0);
  EXPECT_EQ(rig.host.idleCalls, 100);
  EXPECT_EQ(Ticks(), 100u);
}

}  // namespace
}  // namespace kestran::testing
