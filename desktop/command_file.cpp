#include "desktop/command_file.h"

#include <span>
#include <string>

#include "desktop/dos_files.h"
#include "pc/machine.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::uint32_t kReadPiece = 32768;
constexpr std::int16_t kErrorToneHertz = 1200;
constexpr std::int16_t kErrorToneTicks = 1;
constexpr std::int32_t kErrorPauseSeconds = 3;
// One short of the row, so that the text cursor never wraps into a scroll.
constexpr std::size_t kStatusColumns = 79;

std::string OpenFailure(const ShellState& state) {
  switch (state.dos.lastDosError) {
    case 2:
    case 3: return "not found";
    case 5: return "access denied (or a link that leads out of the drive)";
    case 4: return "too many open files";
    default: return "cannot be opened (DOS error " + std::to_string(state.dos.lastDosError) + ")";
  }
}

// The whole file through DOS, in pieces; false with the reason.
bool ReadWhole(ShellState& state, const std::string& name, std::string& text, std::string& reason) {
  const std::int32_t size = FileSize(state, name);
  if (size < 0 || DosFailed(state) != kFalse) {
    reason = "not found";
    return false;
  }
  if (static_cast<std::uint32_t>(size) > kLargestCommandFile) {
    reason = "larger than any command file (16 MiB)";
    return false;
  }
  std::int16_t handle = -1;
  FileOpen(state, name, handle, FileAccess::Read);
  if (DosFailed(state) != kFalse) {
    reason = OpenFailure(state);
    return false;
  }
  text.clear();
  bool whole = true;
  for (std::uint32_t offset = 0; whole && offset < static_cast<std::uint32_t>(size); offset += kReadPiece) {
    std::string piece(std::min(kReadPiece, static_cast<std::uint32_t>(size) - offset), '\0');
    FileSeek(state, handle, offset);
    if (DosFailed(state) == kFalse) FileReadString(state, handle, piece);
    whole = DosFailed(state) == kFalse;
    text += piece;
  }
  FileClose(state, handle);
  if (!whole) reason = "cannot be read";
  return whole;
}
}  // namespace

bool LookUpMenuCommand(ShellState& state, std::uint32_t record, MenuCommand& entry, std::string& problem) {
  const std::string name = CommandFileName(state.menuPath);
  std::string text;
  std::string reason;
  if (!ReadWhole(state, name, text, reason)) {
    problem = name + ": " + reason;
    return false;
  }
  std::map<std::uint32_t, MenuCommand> entries;
  if (std::string unsound = ParseCommandFile(text, entries); !unsound.empty()) {
    problem = name + ": " + unsound;
    return false;
  }
  const auto found = entries.find(record);
  if (found == entries.end()) {
    problem = name + ": no command for K" + std::to_string(record);
    return false;
  }
  entry = found->second;
  return true;
}

void ShowCommandFileError(ShellState& state, const std::string& problem) {
  const std::string errorLine = "ERROR! " + problem + "; nothing was run\r\n";
  state.machine->DosServices().Write(
      pc::kStandardErrorHandle,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(errorLine.data()), errorLine.size()));
  ShowLaunchProblem(state, problem);
}

void ShowLaunchProblem(ShellState& state, const std::string& problem) {
  std::string line = "ERROR! " + problem;
  if (line.size() > kStatusColumns) line.resize(kStatusColumns);
  line.resize(kStatusColumns, ' ');
  SetCursor(state, kGraphicsStatusRow, 1);
  PrintText(state, line, LineEnd::No);
  Tone(state, kErrorToneHertz, kErrorToneTicks);
  PauseSeconds(state, kErrorPauseSeconds);
}

}  // namespace kestran
