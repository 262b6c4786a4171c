#pragma once
// What the fuzz targets share: a drive directory of their own (made once per
// process), the files written into it, and a headless session of the whole
// shell whose invariants are checked after every tape step. A broken
// invariant aborts, so libFuzzer keeps the input that broke it.
#include <algorithm>
#include <array>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/session.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "state/shell_state.h"
#include "support/menu_files.h"

namespace kestran::fuzz {

// The drive C: of every session of this process.
inline const std::filesystem::path& DriveDirectory() {
  static const testing::TemporaryDirectory directory;
  return directory.Path();
}

inline void WriteDriveFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  testing::WriteBytes(DriveDirectory() / name, bytes);
}

// A menu of `count` numbered records and a wallpaper file of `tiles` tiles
// with no stored choice.
inline std::vector<std::uint8_t> NumberedMenuBytes(int count) {
  std::vector<std::uint8_t> bytes;
  for (const IconRecord& record : testing::NumberedRecords(count)) {
    const std::vector<std::uint8_t> one = testing::RecordBytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}
inline std::vector<std::uint8_t> PaperBytes(int tiles) {
  std::vector<std::uint8_t> bytes;
  for (int n = 1; n <= tiles; ++n) {
    const std::vector<std::uint8_t> one =
        testing::RecordBytes(testing::MakeRecord(testing::NumberedImage(n * 3), {"", "", "    "}));
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

[[noreturn]] inline void Broken(const char* what, long value) {
  std::fprintf(stderr, "invariant broken: %s (%ld)\n", what, value);
  std::abort();
}

// The shell's invariants, checked after each step once the desktop is up:
// the highlight stays on an icon of the page (slot 4 when the page is empty),
// the desktop's hot spots are whole whenever a table of their size is in use,
// and nothing is drawn in video memory below the 480 rows of the screen.
class InvariantChecker {
 public:
  void Check(const ShellState& state, const pc::Machine& machine) {
    if (state.text.mode != ScreenMode::Graphics) return;
    if (state.hotSpotCount <= 0 || state.hotSpotCount > static_cast<std::int16_t>(state.hotSpotTable.size())) {
      Broken("hotSpotCount out of the table", state.hotSpotCount);
    }
    if (desktopCount_ == 0) {
      desktopCount_ = state.hotSpotCount;
      std::copy_n(state.hotSpotTable.begin(), desktopCount_, desktop_.begin());
    } else if (state.hotSpotCount == desktopCount_ &&
               !std::equal(desktop_.begin(), desktop_.begin() + desktopCount_, state.hotSpotTable.begin(), Same)) {
      Broken("the desktop's hot spots changed", state.hotSpotCount);
    }
    if (state.page.selectedSlot < kFirstSlot) Broken("selectedSlot below the first slot", state.page.selectedSlot);
    if (state.page.lastSlot == 0 ? state.page.selectedSlot != kFirstSlot : state.page.selectedSlot > state.page.lastSlot) {
      Broken("selectedSlot beyond lastSlot", state.page.selectedSlot);
    }
    constexpr std::uint16_t kScreenBytes = 80 * 480;
    for (int plane = 0; plane < 4; ++plane) {
      for (std::uint32_t offset = kScreenBytes; offset < pc::Vga::kPlaneSize; offset += 97) {
        if (machine.VgaAdapter().Plane(plane)[offset] != 0) {
          Broken("drawn below the screen, at offset", static_cast<long>(offset));
        }
      }
    }
  }

 private:
  static bool Same(const HotSpot& a, const HotSpot& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.id == b.id;
  }

  std::int16_t desktopCount_ = 0;
  std::array<HotSpot, kHotSpotCapacity> desktop_{};
};

// A run ends when this many polls (ticks, about 7 virtual minutes) pass
// between two steps: the tapes' waits are shorter; a shell that never takes
// its next step (a finding of its own) ends there instead of hanging the fuzzer.
inline constexpr std::uint64_t kMostPollsPerStep = 8000;

// Runs the shell with this command tail on this tape (false when the tape
// does not parse), checking the invariants after every step.
inline bool RunChecked(const std::string& tape, const std::string& tail) {
  headless::SessionOptions options;
  options.tape = tape;
  options.machine.drives = {{'C', DriveDirectory().string(), pc::DriveAccess::ReadWrite}};
  options.host.shotsDirectory = DriveDirectory().string();
  options.host.mostPollsPerStep = kMostPollsPerStep;
  options.machine.date = {2026, 12, 21};
  options.machine.ticksSinceMidnight = 10 * 65543;
  std::unique_ptr<headless::Session> session;
  InvariantChecker checker;
  ShellState* state = nullptr;
  options.host.afterStep = [&](pc::Machine& machine, const common::TapeStep&) { checker.Check(*state, machine); };
  try {
    session = std::make_unique<headless::Session>(std::move(options));
  } catch (const std::invalid_argument&) {
    return false;
  }
  state = &session->State();
  session->Run(tail);
  return true;
}

}  // namespace kestran::fuzz
