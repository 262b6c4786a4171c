#pragma once
// ShellState: the one global state of the shell, passed to every procedure.
// Fields shared between parts of the shell sit at the top level; the state of
// a single service module sits in the small records below it.
#include <array>
#include <cstdint>
#include <string>

#include "state/launch_state.h"
#include "state/types.h"

namespace kestran {

namespace pc {
class Machine;
}

// The text cursor and colours of PrintText.
struct TextState {
  ScreenMode mode = ScreenMode::Text;
  std::int16_t row = 1;
  std::int16_t column = 1;
  std::int16_t foreground = 7;
  std::int16_t background = 0;
  bool blink = false;
};

// The generator's three state words.
struct RandomState {
  std::uint16_t s1 = 7397;
  std::uint16_t s2 = 29447;
  std::uint16_t s3 = 802;
};

// A real-mode address, as interrupt vectors hold them.
struct FarAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The DOS file services' module state.
struct DosServiceState {
  std::uint16_t lastDosError = 0;
  std::uint8_t criticalErrorFlag = 0;
  std::uint8_t dosMajorVersion = 0;
  FarAddress previousCriticalErrorHandler;
  std::array<char, 79> nameBuffer{};
  std::array<std::uint8_t, 43> transferArea{};
};

// The calendar: the month shown (0 until its first opening), kept for the
// whole run, and today's date as read at that first opening.
struct CalendarState {
  std::int16_t calendarMonth = 0;
  std::int16_t calendarYear = 0;
  std::int16_t calendarTodayMonth = 0;
  std::int16_t calendarTodayDay = 0;
  std::int16_t calendarTodayYear = 0;
};

// How far the calculator's entry has been typed past a decimal point. The
// numbers are those the register has always held for each state.
enum class DecimalState : std::int16_t {
  NoPoint = 0,
  PointTyped = -2,
  OneDecimalTyped = -1,
  // Also set for an operand below 1.00, which so counts as having decimals.
  BothDecimalsTyped = 1,
};

// The calculator's registers, kept for the whole run. Values are signed
// counts of hundredths.
struct CalculatorState {
  std::int32_t calcEntry = 0;
  std::int32_t calcAccumulator = 0;
  std::int32_t calcMemory = 0;
  // "+", "-", "*", "/" or "\" as typed last; 0 after equals and at the start.
  KeyCode calcPendingOperator = 0;
  DecimalState calcDecimalState = DecimalState::NoPoint;
  // The next digit or point starts a new number from 0.
  Truth calcNewEntry = kFalse;
  // The display shows the entry in hexadecimal until the next key.
  Truth calcHexView = kFalse;
  std::string calcDisplay;
};

struct ShellState {
  // The machine the shell runs on; set before anything else runs.
  pc::Machine* machine = nullptr;

  std::string menuPath;
  std::string menuDirectory;
  std::string paperPath;
  std::string dosPassword;
  Truth mousePresent = kFalse;
  std::int16_t mouseSpeed = 0;
  std::string dateLine;
  KeyCode keyCode = 0;
  std::int16_t clickButton = 0;
  SlotId slotId = 0;
  std::int16_t mouseX = 0;
  std::int16_t mouseY = 0;
  std::int16_t iconCount = 0;
  std::int16_t pageCount = 0;
  std::int16_t currentPage = 0;
  std::int16_t selectedSlot = 0;
  std::int16_t lastSlot = 0;
  std::array<std::array<char, 20>, kSlotsPerPage> slotLabels{};
  std::array<std::array<char, 15>, kSlotsPerPage> slotTargets{};
  std::array<std::array<char, 4>, kSlotsPerPage> slotPasswords{};
  IconRecord recordBuffer{};
  TileImage iconImage{};
  std::int16_t wallpaperCount = 0;
  std::int16_t wallpaperNumber = 0;
  TileImage wallpaperTile{};
  // Entries are numbered from 1: entry k is hotSpotTable[k - 1].
  std::array<HotSpot, kHotSpotCapacity> hotSpotTable{};
  std::int16_t hotSpotCount = 0;
  std::int32_t nextClockTick = 0;
  // The tick count at the last poll of the input wait, to notice midnight.
  std::int32_t lastTickSeen = 0;

  // The main loop's WaitForInput, set before its first pass. The accessories
  // sit below the core and wait for input through this.
  void (*waitForInput)(ShellState& state) = nullptr;

  ColourMap colourMap{};

  // Service modules.
  DisplayType detectedDisplay = DisplayType::Unknown;
  TextState text{};
  RandomState random{};
  DosServiceState dos{};

  // The accessories' state, kept for the whole run.
  CalendarState calendar{};
  CalculatorState calc{};

  // A command from the menu's command file, and the way back for a host
  // that starts the shell again.
  LaunchState launch{};
  ComeBackState comeBack{};
};

}  // namespace kestran
