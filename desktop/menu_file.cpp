#include "desktop/menu_file.h"

#include <algorithm>
#include <cstring>

#include "platform/usage.h"
#include "desktop/dos_files.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::int16_t kErrorRow = kGraphicsStatusRow;
constexpr std::int16_t kErrorColumn = 2;
constexpr std::int16_t kErrorToneHertz = 1200;
constexpr std::int16_t kErrorToneTicks = 1;
constexpr std::int32_t kErrorPauseSeconds = 1;

char UpperCase(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}
}  // namespace

void ValidateMenuFile(ShellState& state) {
  // A name with wildcards would find the size of the first match, and then
  // every open of the page would fail: it is refused as an unusable name.
  if (state.menuPath.find_first_of("*?") != std::string::npos) {
    ShowUsageAndExit(state, UsageCode::MenuFileNotFound);
  }
  std::int32_t size = FileSize(state, state.menuPath);
  if (size <= 0) ShowUsageAndExit(state, UsageCode::MenuFileNotFound);
  if (size % IconRecord::kSize > 1) ShowUsageAndExit(state, UsageCode::InvalidIconFile);
  size = std::min(size, kMenuSizeLimit);

  const std::int32_t icons = size / IconRecord::kSize;
  std::int32_t pages = icons / kSlotsPerPage + (icons % kSlotsPerPage != 0 ? 1 : 0);
  if (pages == 0) pages = 1;
  state.page.iconCount = static_cast<std::int16_t>(icons);
  state.page.pageCount = static_cast<std::int16_t>(pages);
  state.page.currentPage = 1;
  state.page.selectedSlot = kFirstSlot;
}

Truth ReadIconRecord(ShellState& state, std::int16_t handle, std::uint32_t record) {
  FileReadBlock(state, handle, &state.recordBuffer, record, IconRecord::kSize);
  return DosFailed(state) != kFalse ? kFalse : kTrue;
}

void ShowFileError(ShellState& state) {
  // PrintText draws opaque cells, white on black, in the graphics mode.
  SetCursor(state, kErrorRow, kErrorColumn);
  PrintText(state, "ERROR!    ", LineEnd::No);
  Tone(state, kErrorToneHertz, kErrorToneTicks);
  PauseSeconds(state, kErrorPauseSeconds);
}

void LoadSlot(ShellState& state, SlotId slot) {
  if (slot < kFirstSlot || slot > kLastSlotId) return;
  const auto entry = static_cast<std::size_t>(slot - kFirstSlot);
  const IconRecord& record = state.recordBuffer;
  // The image goes as it is: PutImage draws the 32x32 picture that its 512
  // pixel bytes hold whatever its width and height words say, so a record
  // with a wrong header still stays inside its square.
  state.iconImage = record.image;
  state.page.slotLabels[entry] = record.label;
  state.page.slotTargets[entry] = record.target;
  std::transform(record.password.begin(), record.password.end(), state.page.slotPasswords[entry].begin(), UpperCase);
}

std::uint32_t RecordOfSlot(std::int16_t page, SlotId slot) {
  return static_cast<std::uint32_t>(page - 1) * static_cast<std::uint32_t>(kSlotsPerPage) +
         static_cast<std::uint32_t>(slot - (kFirstSlot - 1));
}

}  // namespace kestran
