#include "hosts/common/run_result.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "hosts/common/ending_signals.h"
#include "pc/machine.h"

namespace kestran::testing {
namespace {

struct KnownStop {};
struct UnknownStop {};

// The stop that the test's host knows: the window closed.
bool SortKnownStop(const std::exception_ptr& stop, common::RunResult& result) {
  try {
    std::rethrow_exception(stop);
  } catch (const KnownStop&) {
    result.windowClosed = true;
    return true;
  } catch (...) {
    return false;
  }
}

// Every way a run ends, sorted the same for every host: the shell's exit
// with the keys it left, an ending signal, the host's own stop, and a stop
// no one knows, which is a fault and never a success.
TEST(RunShellOnHost, SortsEveryEndingIntoTheOneRecord) {
  struct Case {
    const char* name;
    std::function<void(pc::Machine&)> program;
    int exitCode;
    bool launched;
    bool windowClosed;
    int signalNumber;
    bool error;
  };
  const Case cases[] = {
      {"a launch",
       [](pc::Machine& machine) {
         for (char c : std::string("DIR\r")) machine.Keyboard().KeyPressed(static_cast<std::uint8_t>(c));
         machine.DosServices().Exit(0);
       },
       0, true, false, 0, false},
      {"EXIT", [](pc::Machine& machine) { machine.DosServices().Exit(0); }, 0, false, false, 0, false},
      {"an ending signal", [](pc::Machine&) { throw common::EndedBySignal{SIGTERM}; }, 128 + SIGTERM, false, false,
       SIGTERM, false},
      {"the host's own stop",
       [](pc::Machine& machine) {
         for (char c : std::string("DIR\r")) machine.Keyboard().KeyPressed(static_cast<std::uint8_t>(c));
         throw KnownStop{};
       },
       0, false, true, 0, false},
      {"a stop no one knows", [](pc::Machine&) { throw UnknownStop{}; }, 2, false, false, 0, true},
  };
  for (const Case& c : cases) {
    auto machine = std::make_unique<pc::Machine>();
    const common::RunResult result =
        common::RunShellOnHost(*machine, [&] { c.program(*machine); }, SortKnownStop);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(result.Launched(), c.launched) << c.name;
    EXPECT_EQ(result.windowClosed, c.windowClosed) << c.name;
    EXPECT_EQ(result.signalNumber, c.signalNumber) << c.name;
    EXPECT_EQ(!result.error.empty(), c.error) << c.name;
    if (c.launched) {
      EXPECT_EQ(result.command, "DIR") << c.name;
    }
  }
}

}  // namespace
}  // namespace kestran::testing
