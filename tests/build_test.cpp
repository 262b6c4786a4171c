// The test binary links the three libraries the program is made of; one value
// passes through all three: the front end reads the clock option
// (kestran_app), the virtual PC keeps it (kestran_pc), and the shell shows it
// (kestran_shell).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/options.h"
#include "pc/machine.h"
#include "platform/clock_text.h"
#include "state/shell_state.h"

namespace kestran::testing {
namespace {

TEST(Build, TheFrontEndTheMachineAndTheShellLinkAndPassTheClockAlong) {
  pc::MachineOptions options;
  ASSERT_TRUE(app::ParseClock("2026-12-21 10:04:05", options.date, options.ticksSinceMidnight));
  pc::Machine machine(options);
  ShellState state;
  state.machine = &machine;
  EXPECT_EQ(SystemDateText(state), "12-21-2026");
  EXPECT_EQ(TimeOfDayText(state, SecondRounding::Truncate), "10:04:05");
}

}  // namespace
}  // namespace kestran::testing
