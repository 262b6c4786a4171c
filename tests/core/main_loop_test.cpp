// The main loop: the highlight, page turns, the clock, mouse speed and EXIT.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/shell_rig.h"
#include "desktop/desktop_drawing.h"
#include "pc/addresses.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "support/recording_host.h"
#include "support/rom_text.h"

namespace kestran::testing {
namespace {

// A desktop of `icons` numbered icons, past the notice, then the steps.
struct Desktop : ShellRig {
  explicit Desktop(int icons) { WriteNumberedMenu(directory.File("MAIN.MNU"), icons); }
  headless::SessionResult Play(const std::string& steps) { return Run("MAIN", "key Enter\n" + steps); }
};

// Colour of the pixel just inside the left end of a slot's first label line box.
int LabelBoxColour(Desktop& desktop, SlotId slot) {
  const int left = SlotLeft(slot);
  const int bottom = SlotTop(slot) + 31;
  // Labels "ICON n" are 6 or 7 characters: the box starts at least 8 pixels left of the slot's centre.
  return PixelAt(desktop.Machine(), left + 16 - 8, bottom + 3 - 1);
}

struct MoveCase {
  int icons;
  std::string keys;
  SlotId expected;
};

TEST(MainLoop, HighlightMovesAndStopsAtTheEnds) {
  const MoveCase cases[] = {
      {20, "key Right\n", 5},
      {20, "key Down\n", 12},
      {20, "key Down\nkey Down\n", 20},           // 12 + 8 = 20, the last icon
      {20, "key Down\nkey Down\nkey Down\n", 23},  // beyond the last icon: the last icon
      {20, "key Right\nkey Right\nkey Up\n", 4},   // first row: slot 4
      {20, "key Down\nkey Right\nkey Up\n", 5},    // 13 - 8: one row up, same column
      {20, "key Down\nkey Down\nkey Up\n", 12},
      {20, "key Left\n", 4},
      {20, "key End\n", 23},
      {20, "key End\nkey Right\n", 23},
      {20, "key End\nkey Home\n", 4},
      {56, "key End\nkey Left\n", 58},
      {8, "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\n", 11},
  };
  for (const MoveCase& c : cases) {
    Desktop desktop(c.icons);
    desktop.Play(c.keys);
    EXPECT_EQ(desktop.State().selectedSlot, c.expected) << c.icons << " icons, keys " << c.keys;
    EXPECT_EQ(LabelBoxColour(desktop, c.expected), 15) << c.keys;
    if (c.expected != 4) {
      EXPECT_EQ(LabelBoxColour(desktop, 4), 0) << c.keys;
    }
  }
}

TEST(MainLoop, HighlightKeysDoNothingOnAPageWithoutIcons) {
  ShellRig rig;
  WriteFileOfSize(rig.directory.File("MAIN.MNU"), 1);
  const auto result = rig.Run("MAIN", "key Enter\nkey Right\nkey End\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(rig.State().lastSlot, 0);
  EXPECT_EQ(rig.State().selectedSlot, 4);
}

TEST(MainLoop, PageKeysTurnPagesWithAFlashAndStopAtTheEnds) {
  Desktop desktop(120);  // 3 pages
  desktop.Play("key PgDn\nkey PgDn\n");
  EXPECT_EQ(desktop.State().currentPage, 3);
  EXPECT_EQ(desktop.State().lastSlot, 4 + 7);  // 8 icons on page 3
  EXPECT_EQ(desktop.State().selectedSlot, 4);

  // At the last page nothing happens: no flash, so no time passes.
  Desktop atEnd(120);
  atEnd.Play("key PgDn\nkey PgDn\n");
  const std::uint32_t before = atEnd.Machine().Ticks();
  Desktop again(120);
  const auto result = again.Play("key PgDn\nkey PgDn\nkey PgDn\nkey PgUp\nkey PgUp\nkey PgUp\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(again.State().currentPage, 1);
  // Two turns back, one refused PgDn and one refused PgUp: four flashes of 3 ticks
  // in all, against two for the first run.
  EXPECT_EQ(again.Machine().Ticks() - before, 2u * 3u);
}

TEST(MainLoop, ClickOnThePageButtonsTurnsPages) {
  Desktop desktop(120);
  desktop.Play("click left 630 8\nclick left 630 8\nclick left 612 8\n");
  EXPECT_EQ(desktop.State().currentPage, 2);
}

TEST(MainLoop, HeldButtonTurnsOnePagePerPass) {
  Desktop desktop(300);  // 6 pages
  desktop.Play("press left 630 8\nwait 10t\nrelease left\n");
  // A pass takes 4 ticks (3 of the button's flash, one of the input wait);
  // the release comes at the first look after the 10 ticks: three passes.
  EXPECT_EQ(desktop.State().currentPage, 4);
}

TEST(MainLoop, ClickOnAnEmptySlotOrNoHotSpotDoesNothing) {
  Desktop desktop(3);
  const auto result = desktop.Play("click left 300 300\nclick left 10 450\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(desktop.State().currentPage, 1);
  EXPECT_EQ(desktop.Machine().VideoModeNumber(), 0x12);
}

TEST(MainLoop, EscAndARightClickOnTheMenuButtonExitInTextMode) {
  for (const std::string steps : {"key Esc\n", "click right 5 5\n"}) {
    Desktop desktop(3);
    const auto result = desktop.Play(steps);
    EXPECT_FALSE(result.tapeRanOut) << steps;
    EXPECT_EQ(result.exitCode, 0) << steps;
    EXPECT_EQ(desktop.Machine().VideoModeNumber(), 0x03) << steps;
    EXPECT_TRUE(result.keysLeft.empty()) << steps;
  }
}

TEST(MainLoop, EscWithTheLeftButtonHeldDoesNotExit) {
  // The key wins over the click but clickButton stays 1: the pop-up menu's
  // turn, not EXIT.
  Desktop desktop(3);
  const auto result = desktop.Play("press left 300 300\nkey Esc\nrelease left\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(desktop.Machine().VideoModeNumber(), 0x12);
  EXPECT_EQ(desktop.State().hotSpotCount, 10);  // the pop-up menu's ten items
}

TEST(MainLoop, KeysTypedAheadAreThrownAway) {
  // Two keys arriving in one wait: the first is taken, the second discarded.
  ShellRig rig;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 20);
  headless::SessionOptions options;
  options.machine = rig.machine;
  options.tape = "key Enter\n";
  headless::Session two(options);
  two.RunCode([](ShellState& state) {
    // Start-up has not run: draw nothing, just use the input wait.
    state.hotSpotCount = 0;
    state.machine->Keyboard().KeyPressed(0x4D00);  // Right
    state.machine->Keyboard().KeyPressed(0x5000);  // Down
    WaitForInput(state);
    EXPECT_EQ(state.keyCode, keys::kRight);
    EXPECT_EQ(state.slotId, 0);
    EXPECT_FALSE(state.machine->Keyboard().CheckKeystroke().has_value());
  });
}

TEST(MainLoop, AKeyWinsOverAClickTakenInTheSamePass) {
  // The left button held over an icon and a key waiting when the wait looks:
  // the key is taken, the click's slot dropped, so no icon starts.
  ShellRig rig;
  headless::SessionOptions options;
  options.machine = rig.machine;
  options.tape = "key Enter\n";
  headless::Session session(options);
  session.RunCode([](ShellState& state) {
    MouseInit(state, state.mousePresent);
    ResetHotSpots(state);
    state.machine->Mouse().MoveTo(SlotLeft(6) + 16, SlotTop(6) + 16);
    state.machine->Mouse().SetButton(0, pc::ButtonState::Down);
    state.machine->Keyboard().KeyPressed(0x4D00);  // Right
    WaitForInput(state);
    EXPECT_EQ(state.keyCode, keys::kRight);
    EXPECT_EQ(state.slotId, 0);
    EXPECT_EQ(state.clickButton, 1) << "the click was taken too";
  });
}

// The clock's eight characters drawn at (8, 468): read back as the pixels of the box.
std::vector<int> ClockPixels(pc::Machine& machine) {
  std::vector<int> pixels;
  for (int y = 464; y <= 479; ++y)
    for (int x = 8; x <= 72; ++x) pixels.push_back(PixelAt(machine, x, y));
  return pixels;
}

TEST(MainLoop, ClockIsRedrawnOnceASecond) {
  Desktop a(3);
  a.Play("wait 500ms\n");
  Desktop b(3);
  b.Play("wait 1100ms\n");
  Desktop c(3);
  c.Play("");
  EXPECT_EQ(ClockPixels(a.Machine()), ClockPixels(c.Machine()));  // 10:00:00 still
  EXPECT_NE(ClockPixels(b.Machine()), ClockPixels(c.Machine()));  // 10:00:01
  EXPECT_GT(b.State().nextClockTick, static_cast<std::int32_t>(b.Machine().Ticks()) - 1);
}

TEST(MainLoop, ClockKeepsTickingAcrossMidnight) {
  Desktop desktop(3);
  desktop.clock = "2024-12-20 23:59:58";
  desktop.Play("wait 5s\n");
  // The counter restarted: the clock was redrawn after midnight and its next
  // redraw lies a second ahead of the new count.
  const auto now = static_cast<std::int32_t>(desktop.Machine().Ticks());
  EXPECT_LT(now, 100);
  EXPECT_GT(desktop.State().nextClockTick, now);
  EXPECT_LE(desktop.State().nextClockTick, now + 18);
  // It shows the time of its last redraw, 18 ticks before the next one.
  Desktop reference(3);
  reference.clock = "2024-12-21 00:00:00";
  reference.startTicks = static_cast<std::uint32_t>(desktop.State().nextClockTick - 18);
  reference.Play("");
  EXPECT_EQ(ClockPixels(desktop.Machine()), ClockPixels(reference.Machine()));
}

// The clock's eight characters as text, "hh:mm:ss"; empty while the status bar does not show them.
std::string ClockText(const pc::Machine& machine) {
  const std::string text = RomTextAt(machine, 8, 468, 8, 15);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool colon = i == 2 || i == 5;
    if (colon ? text[i] != ':' : (text[i] < '0' || text[i] > '9')) return {};
  }
  return text;
}

int SecondOfDay(const std::string& clock) {
  return std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 + std::stoi(clock.substr(6, 2));
}

TEST(MainLoop, TheClockNeverStepsBackWhenTheFrameIsDrawnAgain) {
  // The frame's clock and the main loop's redraws follow one rule, so a frame
  // drawn late in a second is not followed by a redraw that reads the second
  // before it. The frame comes at every phase of two of the redraws' cycles.
  struct Case {
    std::string frame;
    std::uint32_t startShift;
    std::string steps;
  };
  std::vector<Case> cases;
  for (int shift = 0; shift < 2 * (kClockTicks + 1); ++shift) {
    const std::string wait = "wait " + std::to_string(shift) + "t\n";
    cases.push_back({"start", static_cast<std::uint32_t>(shift), "wait 2s\n"});
    cases.push_back({"the end of the saver", 0, wait + "key Tab\nwait 1s\nkey a\nwait 2s\n"});
    // Its icon's password prompt holds the redraws off, as the saver does.
    cases.push_back({"a sub-menu", 0, "key Enter\ntype pw\n" + wait + "key Enter\nwait 2s\n"});
  }
  for (const Case& c : cases) {
    Desktop desktop(3);
    WriteMenuFile(desktop.directory.File("MAIN.MNU"),
                  std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"SUB", "SUB.MNU", "pw"})});
    WriteNumberedMenu(desktop.directory.File("SUB.MNU"), 3);
    pc::DosDate date;
    std::uint32_t ticks = 0;
    ASSERT_TRUE(app::ParseClock(desktop.clock, date, ticks));
    desktop.startTicks = ticks + c.startShift;
    std::vector<std::string> shown;
    desktop.onIdle = [&](pc::Machine& machine) {
      const std::string clock = ClockText(machine);
      if (!clock.empty() && (shown.empty() || shown.back() != clock)) shown.push_back(clock);
    };
    desktop.Play(c.steps);
    std::string readings;
    for (const std::string& clock : shown) readings += " " + clock;
    SCOPED_TRACE(c.frame + ", steps: " + c.steps + ", start + " + std::to_string(c.startShift) + " ticks; shown:" +
                 readings);
    ASSERT_GE(shown.size(), 2u) << "the clock is read back";
    for (std::size_t i = 1; i < shown.size(); ++i) {
      EXPECT_GE(SecondOfDay(shown[i]), SecondOfDay(shown[i - 1])) << "reading " << i;
    }
  }
}

// What the screen shows, sampled on a coarse grid and at the clock, at each
// tick where it changed.
struct ScreenChange {
  std::uint32_t tick;
  std::vector<int> pixels;
  bool operator==(const ScreenChange&) const = default;
};

std::vector<int> ScreenSample(pc::Machine& machine) {
  std::vector<int> pixels = ClockPixels(machine);
  for (int y = 0; y < 480; y += 12)
    for (int x = 0; x < 640; x += 12) pixels.push_back(PixelAt(machine, x, y));
  return pixels;
}

std::vector<ScreenChange> ChangesDuring(const std::string& steps, std::uint64_t* idleCalls = nullptr) {
  Desktop desktop(3);
  std::vector<ScreenChange> changes;
  desktop.onIdle = [&](pc::Machine& machine) {
    std::vector<int> pixels = ScreenSample(machine);
    if (changes.empty() || changes.back().pixels != pixels) changes.push_back({machine.Ticks(), std::move(pixels)});
  };
  desktop.Play(steps);
  if (idleCalls != nullptr) *idleCalls = desktop.session->Host().IdleCalls();
  return changes;
}

TEST(MainLoop, ALongWaitShowsTheSameRedrawsAtTheSameTicksAsTickByTick) {
  // 300 s: the clock redrawn every second, then the screen saver started
  // at the idle limit and animating.
  std::uint64_t bulkCalls = 0;
  const std::vector<ScreenChange> bulk = ChangesDuring("wait 300s\n", &bulkCalls);
  const std::uint32_t ticks = static_cast<std::uint32_t>(300.0 * pc::kTicksPerDay / 86400.0 + 0.5);
  std::string oneByOne;
  for (std::uint32_t i = 0; i < ticks; ++i) oneByOne += "wait 1t\n";
  std::uint64_t tickCalls = 0;
  const std::vector<ScreenChange> tickByTick = ChangesDuring(oneByOne, &tickCalls);
  ASSERT_GT(bulk.size(), 200u) << "the clock's redraws are seen";
  // The first change is the clock's first redraw, a second into the wait.
  EXPECT_GT(bulk.back().tick - bulk.front().tick + kClockTicks, static_cast<std::uint32_t>(kIdleLimitTicks))
      << "and the saver's";
  EXPECT_EQ(bulk.back().tick, tickByTick.back().tick);
  EXPECT_TRUE(bulk == tickByTick);
  for (std::size_t i = 0; i < std::min(bulk.size(), tickByTick.size()); ++i) {
    if (!(bulk[i] == tickByTick[i])) {
      ADD_FAILURE() << "first difference at change " << i << ": tick " << bulk[i].tick << " against "
                    << tickByTick[i].tick;
      break;
    }
  }
  // The desktop's quiet ticks passed in bulk: far fewer waits than ticks.
  EXPECT_LT(bulkCalls, tickCalls);
}

TEST(MainLoop, YearsOfWaitingWhereNoTickIsWatchedPassInBoundedWork) {
  // The start notice waits for a key and watches no tick: years pass at once
  // (as waits of a day, the longest a tape's wait may be; a poll a wait), and
  // the date follows them.
  constexpr std::uint64_t kDays = 640;
  std::string tape;
  for (std::uint64_t day = 0; day < kDays; ++day) tape += "wait 86400s\n";
  Desktop desktop(3);
  const headless::SessionResult result = desktop.Run("MAIN", tape + "key Enter\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_LT(desktop.session->Host().IdleCalls(), kDays + 100);
  const pc::DosDate date = desktop.Machine().Today();
  EXPECT_EQ(date.year, 2026);
  EXPECT_EQ(date.month, 9);
  EXPECT_EQ(date.day, 21);  // 640 days after 20 December 2024
  EXPECT_EQ(desktop.State().lastSlot, 6) << "the desktop came up after the notice";
}

TEST(MainLoop, AltClickOnPageButtonsChangesTheMouseSpeed) {
  Desktop desktop(120);
  desktop.Play("hold alt\nclick left 612 8\nclick left 612 8\nlet alt\n");
  EXPECT_EQ(desktop.State().mouseSpeed, 7);
  EXPECT_EQ(desktop.Machine().Mouse().HorizontalRatio(), 7);
  EXPECT_EQ(desktop.State().currentPage, 1);  // no page turn while Alt is held
  // The number was shown and erased again: the box is blue.
  EXPECT_EQ(PixelAt(desktop.Machine(), 400, 470), 1);

  Desktop slower(120);
  slower.Play("hold alt\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nlet alt\n");
  EXPECT_EQ(slower.State().mouseSpeed, 1);
  EXPECT_EQ(slower.State().currentPage, 1);
}

TEST(MainLoop, TheMouseSpeedIsShownAtItsPlaceInTheStatusBar) {
  // " 6" in white from x 392 while the shell waits its 5 ticks.
  Desktop desktop(3);
  std::vector<std::string> shown;
  desktop.onIdle = [&](pc::Machine& machine) {
    shown.push_back(RomTextAt(machine, 392, 468, 2, 15));
  };
  desktop.Play("hold alt\nkey PgUp\nlet alt\n");
  EXPECT_NE(std::find(shown.begin(), shown.end(), " 6"), shown.end()) << "the number was read back at x 392";
}

TEST(MainLoop, SpeedStopsAtItsLimitsAndWithoutAMouseOnlyTheValueChanges) {
  Desktop fastest(3);
  std::string clicks = "hold alt\n";
  for (int i = 0; i < 8; ++i) clicks += "key PgUp\n";
  fastest.Play(clicks);
  EXPECT_EQ(fastest.State().mouseSpeed, 10);

  Desktop noMouse(3);
  noMouse.machine.mouseDriver = false;
  noMouse.Play("hold alt\nkey PgUp\n");
  EXPECT_EQ(noMouse.State().mouseSpeed, 6);
}

}  // namespace
}  // namespace kestran::testing
