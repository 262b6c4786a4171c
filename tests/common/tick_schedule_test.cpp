// When the window host's ticks fall due, and how far behind real time the
// virtual PC may fall before missed ticks are forgiven.
#include "hosts/common/tick_schedule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestran::common {
namespace {

std::int64_t AfterTicks(double ticks) { return static_cast<std::int64_t>(std::llround(ticks * kNanosecondsPerTick)); }

TEST(TickSchedule, ATickIsDueEvery54MillisecondsCountedFromTheStart) {
  TickSchedule schedule;
  schedule.Start(0);
  EXPECT_FALSE(schedule.Due(AfterTicks(0.99)));
  EXPECT_TRUE(schedule.Due(AfterTicks(1.0)));
  schedule.TickGiven();
  EXPECT_FALSE(schedule.Due(AfterTicks(1.5)));
  EXPECT_EQ(schedule.Behind(AfterTicks(10.5)), 9u);
}

TEST(TickSchedule, MissedTicksBeyondTheAllowanceAreForgivenAndTheRestStayDue) {
  TickSchedule schedule;
  schedule.Start(0);
  const std::int64_t now = AfterTicks(100.5);  // a long paced drawing: 100 ticks missed
  schedule.Forgive(now, 18);
  EXPECT_EQ(schedule.Behind(now), 18u);
  int given = 0;
  while (schedule.Due(now)) {
    schedule.TickGiven();
    ++given;
  }
  EXPECT_EQ(given, 18) << "a second's worth follow at once, one per wait";
  // Within the allowance nothing is forgiven.
  TickSchedule near;
  near.Start(0);
  near.Forgive(AfterTicks(5.5), 18);
  EXPECT_EQ(near.Behind(AfterTicks(5.5)), 5u);
}

}  // namespace
}  // namespace kestran::common
