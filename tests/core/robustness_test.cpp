// The shell against arbitrary files and input: random record bytes (damaged
// image headers, control characters in labels and targets) and random keys
// and clicks must never crash it or make it draw outside the screen.
#include <gtest/gtest.h>

#include <random>

#include "core/shell_rig.h"

namespace kestran::testing {
namespace {

std::string RandomTape(std::mt19937& random, int steps) {
  static const char* const kKeys[] = {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
                                      "Enter", "F1", "Tab", "Alt+C", "Alt+N", "Alt+W", "a", "Z", "5"};
  std::string tape = "key Enter\n";
  for (int i = 0; i < steps; ++i) {
    switch (random() % 5) {
      case 0:
        tape += "click " + std::string(random() % 2 ? "left" : "right") + " " + std::to_string(random() % 700) + " " +
                std::to_string(random() % 520) + "\n";
        break;
      case 1:
        tape += "wait " + std::to_string(random() % 40) + "t\n";
        break;
      case 2:
        tape += random() % 2 ? "hold alt\n" : "let alt\n";
        break;
      default:
        tape += std::string("key ") + kKeys[random() % std::size(kKeys)] + "\n";
        break;
    }
  }
  return tape;
}

TEST(Robustness, RandomMenuFilesAndRandomInputNeverBreakTheShell) {
  std::mt19937 random(20241220);
  for (int run = 0; run < 40; ++run) {
    ShellRig rig;
    const int records = static_cast<int>(random() % 130);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records) * 555u + (random() % 2));
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    WriteBytes(rig.directory.File("MAIN.MNU"), bytes);
    if (bytes.empty()) WriteFileOfSize(rig.directory.File("MAIN.MNU"), 1);
    const auto result = rig.Run("MAIN", RandomTape(random, 60));
    EXPECT_TRUE(result.exitCode == 0 || result.tapeRanOut) << "run " << run;
    // Whatever the shell did, the menu file is as it was.
    if (!bytes.empty()) {
      EXPECT_EQ(ReadBytes(rig.directory.File("MAIN.MNU")), bytes) << "run " << run;
    }
  }
}

}  // namespace
}  // namespace kestran::testing
