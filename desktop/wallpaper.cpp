#include "desktop/wallpaper.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "desktop/dos_files.h"
#include "desktop/menu_file.h"
#include "desktop/wallpaper_patterns.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/number_text.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "platform/usage.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

// Tells the machine that a laying is under way for as long as it lays, also
// when the run ends in the middle of it.
struct LayingOnTheMachine {
  explicit LayingOnTheMachine(pc::Machine& onMachine) : machine(onMachine) { machine.LayingStarted(); }
  ~LayingOnTheMachine() { machine.LayingEnded(); }
  LayingOnTheMachine(const LayingOnTheMachine&) = delete;
  LayingOnTheMachine& operator=(const LayingOnTheMachine&) = delete;
  pc::Machine& machine;
};

// The stored choice sits where record 1 keeps an icon's password.
constexpr std::uint32_t kChoicePosition = 551;
constexpr std::size_t kChoiceLength = 4;
const std::string kNoChoice(kChoiceLength, ' ');

// Show Paper's pause after each wallpaper, about 0.9 seconds.
constexpr std::int16_t kShowTicks = 16;
constexpr std::int16_t kLeftButton = 1;

// Patterns 1..10 for RandomInt(10)'s results 0..10: pattern 1 twice.
constexpr std::array<int, 11> kPatternSelection = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1};

std::string WithoutBlanksAround(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The stored choice as four characters; four blanks when any step of
// reading it fails, so that a damaged file gives a random wallpaper.
std::string ReadStoredChoice(ShellState& state) {
  std::string choice = kNoChoice;
  std::int16_t handle = -1;
  FileOpen(state, state.paperPath, handle, FileAccess::Read);
  if (DosFailed(state) != kFalse) return kNoChoice;
  FileSeek(state, handle, kChoicePosition);
  if (DosFailed(state) == kFalse) FileReadString(state, handle, choice);
  // A short read leaves part of the field; a failed seek would have read the image.
  if (DosFailed(state) != kFalse) choice = kNoChoice;
  FileClose(state, handle);
  return choice;
}

// Writes the four characters of `choice` into bytes 551..554 and nothing
// else: each step runs only when the one before it succeeded, so a failed
// seek never lets the write land on the first tile's image, and a file that
// no longer starts with a whole record is not lengthened. When the write
// fails, the former bytes are put back. kTrue when the choice is stored and
// the file closed.
Truth StoreChoice(ShellState& state, const std::string& choice) {
  if (state.wallpaperCount <= 0) return kFalse;
  std::int16_t handle = -1;
  FileOpen(state, state.paperPath, handle, FileAccess::ReadWrite);
  if (DosFailed(state) != kFalse) return kFalse;
  std::array<std::uint8_t, IconRecord::kSize> first{};
  FileReadBlock(state, handle, first.data(), 1, IconRecord::kSize);
  bool stored = DosFailed(state) == kFalse;
  if (stored) {
    FileSeek(state, handle, kChoicePosition);
    stored = DosFailed(state) == kFalse;
  }
  if (stored) {
    FileWriteBlock(state, handle, choice);
    stored = DosFailed(state) == kFalse;
    if (!stored) {
      const std::string former(first.begin() + kChoicePosition, first.begin() + kChoicePosition + kChoiceLength);
      FileSeek(state, handle, kChoicePosition);
      if (DosFailed(state) == kFalse) FileWriteBlock(state, handle, former);
    }
  }
  FileClose(state, handle);
  return stored && DosFailed(state) == kFalse ? kTrue : kFalse;
}

// A wallpaper from 1 to wallpaperCount: RandomInt gives 0..count, so the two
// largest results both give the last one.
std::int16_t RandomWallpaperNumber(ShellState& state) {
  const int number = RandomInt(state, state.wallpaperCount) + 1;
  return static_cast<std::int16_t>(std::min<int>(number, state.wallpaperCount));
}

// The generator starts from the low word of the BIOS tick count.
void SeedFromTicks(ShellState& state) {
  const auto ticks = static_cast<std::uint32_t>(TickCount(state));
  RandomSeed(state, static_cast<std::int16_t>(static_cast<std::uint16_t>(ticks & 0xFFFFu)));
}

// The number in decimal, at most its first four digits, padded with blanks.
std::string ChoiceField(std::int16_t number) {
  const int magnitude = number < 0 ? -static_cast<int>(number) : number;
  std::string field = std::to_string(magnitude);
  field.resize(kChoiceLength, ' ');
  return field;
}

}  // namespace

void CountWallpapers(ShellState& state) {
  // A missing file gives -1: no wallpapers and no error.
  const std::int32_t size = FileSize(state, state.paperPath);
  // wallpaperCount is a 16-bit count; a file of more records offers the first 32,767.
  const std::int32_t count = std::min<std::int32_t>(size / IconRecord::kSize, std::numeric_limits<std::int16_t>::max());
  state.wallpaperCount = static_cast<std::int16_t>(count);
  if (size % IconRecord::kSize > 1) ShowUsageAndExit(state, UsageCode::InvalidWallpaperFile);
}

void ChooseStartWallpaper(ShellState& state) {
  if (state.wallpaperCount <= 0) return;
  const std::int16_t stored = ParseInt(WithoutBlanksAround(ReadStoredChoice(state)));
  if (stored >= 1 && stored <= state.wallpaperCount) {
    state.wallpaperNumber = stored;
  } else {
    SeedFromTicks(state);
    state.wallpaperNumber = RandomWallpaperNumber(state);
  }
  LoadWallpaper(state);
}

void LoadWallpaper(ShellState& state) {
  if (state.wallpaperCount <= 0) return;
  // Reading is enough, so wallpapers on a read-only medium still show.
  std::int16_t handle = -1;
  FileOpen(state, state.paperPath, handle, FileAccess::Read);
  const std::uint32_t record = state.wallpaperNumber > 0 ? static_cast<std::uint32_t>(state.wallpaperNumber) : 0;
  // A failed read may have filled part of recordBuffer: only a whole record replaces the tile.
  const Truth whole = record > 0 ? ReadIconRecord(state, handle, record) : kFalse;
  if (handle != -1) FileClose(state, handle);
  if (whole == kFalse) {
    ShowFileError(state);
    return;
  }
  state.wallpaperTile = state.recordBuffer.image;
}

void PaceNextLaying(ShellState& state) { state.machine->PaceNextLaying(); }

void LayWallpaper(ShellState& state) {
  const LayingOnTheMachine laying(*state.machine);
  const std::int16_t k = RandomInt(state, 10);
  LayWallpaperPattern(state, kPatternSelection[static_cast<std::size_t>(k)]);
}

void NewWallpaper(ShellState& state) {
  PaceNextLaying(state);
  state.wallpaperNumber = static_cast<std::int16_t>(state.wallpaperNumber + 1);
  if (state.wallpaperNumber > state.wallpaperCount) state.wallpaperNumber = 1;
  LoadWallpaper(state);
}

void ShowWallpapers(ShellState& state) {
  // Without a tile there is nothing to show; the caller's redraw follows at once.
  if (state.wallpaperCount <= 0) return;
  MouseHide(state);
  std::int16_t buttons = 0, presses = 0, x = 0, y = 0;
  // Asking clears the count, so only presses made during the show end it.
  MousePresses(state, kLeftButton, buttons, presses, x, y);
  for (;;) {
    NewWallpaper(state);
    LayWallpaper(state);
    WaitTicks(state, kShowTicks);
    MousePresses(state, kLeftButton, buttons, presses, x, y);
    if (presses != 0 || KeysWaiting(state) != 0) break;
  }
  // The key that ended the show does nothing else.
  FlushKeyboard(state);
  MouseShow(state);
}

void FixWallpaper(ShellState& state) {
  PaceNextLaying(state);
  if (StoreChoice(state, ChoiceField(state.wallpaperNumber)) == kFalse) {
    Beep(state);
    return;
  }
  LoadWallpaper(state);
}

void RandomWallpaper(ShellState& state) {
  PaceNextLaying(state);
  if (state.wallpaperCount > 1) {
    // Random Paper reports nothing: a choice that cannot be cleared stays.
    StoreChoice(state, kNoChoice);
    SeedFromTicks(state);
    state.wallpaperNumber = RandomWallpaperNumber(state);
    LoadWallpaper(state);
  }
  ValidateMenuFile(state);
}

}  // namespace kestran
