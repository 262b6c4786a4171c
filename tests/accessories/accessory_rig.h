#pragma once
// The whole shell on a desktop of numbered icons (no wallpaper file), past
// the notice, for the accessories' tests.
#include <string>

#include "core/shell_rig.h"
#include "support/text_cells.h"

namespace kestran::testing {

struct AccessoryDesktop : ShellRig {
  explicit AccessoryDesktop(int icons = 20) { WriteNumberedMenu(directory.File("MAIN.MNU"), icons); }
  common::RunResult Play(const std::string& steps) { return Run("MAIN", "key Enter\n" + steps); }

  ::testing::AssertionResult Cells(int row, int column, std::string_view cells, std::uint8_t attribute) {
    return CellsHold(Machine(), row, column, cells, attribute);
  }
};

// The desktop's hot spots are in place: its 59 entries, the menu button first.
inline ::testing::AssertionResult DesktopHotSpots(const ShellState& state) {
  if (state.hotSpotCount != 59) return ::testing::AssertionFailure() << "hotSpotCount is " << state.hotSpotCount;
  const HotSpot& menu = state.hotSpotTable[0];
  const HotSpot& last = state.hotSpotTable[58];
  if (menu.id != 1 || menu.top != 0 || menu.left != 0 || last.id != 59) {
    return ::testing::AssertionFailure() << "the table does not hold the desktop's entries";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kestran::testing
