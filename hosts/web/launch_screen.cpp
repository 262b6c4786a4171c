/*
 * Writes character and attribute pairs straight into the machine's text memory, at rows worked out
 * from the cursor position in the BIOS data area, then calls TouchScreen once the cells are in
 * place.
 */
#include "hosts/web/launch_screen.h"

#include <algorithm>

#include <optional>

#include "pc/addresses.h"
#include "pc/code_page_437.h"
#include "pc/machine.h"

namespace kestran::web {

namespace {
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint8_t kLightGrey = 0x07;

// Fills the full row, so short text also wipes what stood there and text past 80 characters is
// dropped. The row is not checked here; callers keep it within 0 to 24.
void WriteRow(pc::Machine& machine, int row, std::string_view text) {
  std::uint8_t* cells = machine.MutableMemory() + pc::Linear(pc::kTextSegment, 0) + row * kColumns * 2;
  for (int column = 0; column < kColumns; ++column) {
    const auto at = static_cast<std::size_t>(column);
    cells[column * 2] = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
    cells[column * 2 + 1] = kLightGrey;
  }
}
}  // namespace

std::string LaunchedCommandText(const std::string& keysCommand, const LaunchState& launch) {
  if (!launch.fromCommandFile) return keysCommand;
  std::string shown;
  for (std::size_t at = 0; at < launch.command.size() && shown.size() < kColumns * 2;) {
    const std::optional<char32_t> character = pc::NextCharacter(launch.command, at);
    const std::optional<std::uint8_t> code = character ? pc::CodePage437Of(*character) : std::nullopt;
    // Control codes below 32 and undecodable input also become "?".
    shown.push_back(code && *code >= 32 ? static_cast<char>(*code) : '?');
  }
  return shown;
}

void ShowLaunchedCommand(pc::Machine& machine, const std::string& command) {
  const std::uint8_t* bios = machine.Memory() + pc::Linear(pc::kBiosDataSegment, pc::kCursorPositions);
  // The byte after the column is the cursor's row. Capping it at 22 leaves room for three rows: a
  // cursor on 24 gives 22, 23 and 24.
  const int cursorRow = std::min<int>(bios[1], kRows - 3);
  // A command longer than the row goes on in the next.
  const std::string line = "C:\\>" + command;
  WriteRow(machine, cursorRow, line);
  if (line.size() > kColumns) WriteRow(machine, cursorRow + 1, std::string_view(line).substr(kColumns));
  WriteRow(machine, cursorRow + 2, kCannotRunLine);
  machine.TouchScreen();
}

void ShowEnded(pc::Machine& machine) {
  const std::uint8_t* bios = machine.Memory() + pc::Linear(pc::kBiosDataSegment, pc::kCursorPositions);
  // With the cursor on row 24, the line replaces that row rather than landing past the screen.
  const int row = std::min<int>(bios[1] + 1, kRows - 1);
  WriteRow(machine, row, kEndedLine);
  machine.TouchScreen();
}

}  // namespace kestran::web
