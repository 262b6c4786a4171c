#include "hosts/web/launch_screen.h"

#include <algorithm>

#include "pc/addresses.h"
#include "pc/machine.h"

namespace kestran::web {

namespace {
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint8_t kLightGrey = 0x07;

void WriteRow(pc::Machine& machine, int row, std::string_view text) {
  std::uint8_t* cells = machine.MutableMemory() + pc::Linear(pc::kTextSegment, 0) + row * kColumns * 2;
  for (int column = 0; column < kColumns; ++column) {
    const auto at = static_cast<std::size_t>(column);
    cells[column * 2] = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
    cells[column * 2 + 1] = kLightGrey;
  }
}
}  // namespace

void ShowLaunchedCommand(pc::Machine& machine, const std::string& command) {
  const std::uint8_t* bios = machine.Memory() + pc::Linear(pc::kBiosDataSegment, pc::kCursorPositions);
  const int cursorRow = std::min<int>(bios[1], kRows - 3);
  WriteRow(machine, cursorRow, "C:\\>" + command);
  WriteRow(machine, cursorRow + 2, kCannotRunLine);
  machine.TouchScreen();
}

void ShowEnded(pc::Machine& machine) {
  const std::uint8_t* bios = machine.Memory() + pc::Linear(pc::kBiosDataSegment, pc::kCursorPositions);
  const int row = std::min<int>(bios[1] + 1, kRows - 1);
  WriteRow(machine, row, kEndedLine);
  machine.TouchScreen();
}

}  // namespace kestran::web
