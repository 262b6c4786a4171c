// The screen saver in the running shell: how it starts, what it shows, what
// ends it, the DOS-access password guarding its end, and the desktop after.
#include "saver/screen_saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell_rig.h"
#include "platform/random.h"
#include "support/golden.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

bool DesktopShown(pc::Machine& machine) { return PixelAt(machine, 20, 1) == 1; }

bool ScreenBlack(pc::Machine& machine) {
  for (int y = 0; y < 480; y += 2) {
    for (int x = 0; x < 640; x += 2) {
      if (PixelAt(machine, x, y) != 0) return false;
    }
  }
  return true;
}

// A tile no part of which is black, so its place on a shot is plain to see.
TileImage SaverTile() {
  TileImage tile;
  SetTileHeader(tile, 32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) SetTilePixel(tile, x, y, 1 + (x + y) % 15);
  }
  return tile;
}

struct Saver : ShellRig {
  explicit Saver(bool withTile = true) {
    WriteNumberedMenu(directory.File("MAIN.MNU"), 70);
    if (withTile) beforeStart = [](ShellState& state) { state.wallpaperTile = SaverTile(); };
  }
  common::RunResult Play(const std::string& steps, const std::string& tail = "MAIN") {
    return Run(tail, "key Enter\n" + steps);
  }
};

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Shot ReadShot(const ShellRig& rig, const std::string& name) {
  Shot shot;
  EXPECT_TRUE(ReadPalettePng((rig.directory.Path() / (name + ".png")).string(), shot.width, shot.height, shot.pixels))
      << name;
  return shot;
}

// Where the tile stands on a shot: the top-left of the non-black pixels, and
// whether they are exactly the tile there and nothing else is drawn.
struct Place {
  int x = -1;
  int y = -1;
  bool exact = false;
};

Place FindTile(const Shot& shot) {
  Place place;
  const TileImage tile = SaverTile();
  for (int y = 0; y < shot.height && place.x < 0; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != 0) {
        place.x = x;
        place.y = y;
        break;
      }
    }
  }
  if (place.x < 0) return place;
  int wrong = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool inside = x >= place.x && x < place.x + 32 && y >= place.y && y < place.y + 32;
      const int want = inside ? TilePixel(tile, x - place.x, y - place.y) : 0;
      wrong += shot.At(x, y) != want ? 1 : 0;
    }
  }
  place.exact = wrong == 0;
  return place;
}

TEST(ScreenSaver, TabBlanksTheScreenAndTheFirstImageIsAtTheTopLeft) {
  Saver rig;
  // 16 ticks of black, then the image for 6 ticks.
  const auto result = rig.Play("key Tab\nwait 15t\nshot blank\nwait 4t\nshot first\n");
  EXPECT_TRUE(result.tapeRanOut);
  const Place blank = FindTile(ReadShot(rig, "blank"));
  EXPECT_EQ(blank.x, -1) << "nothing is drawn during the first 16 ticks";
  const Place first = FindTile(ReadShot(rig, "first"));
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  EXPECT_TRUE(first.exact);
}

TEST(ScreenSaver, ItShowsTheWallpaperTileLoadedFromPaperIcn) {
  Saver rig(false);
  WriteMenuFile(rig.directory.File("PAPER.ICN"), std::vector<IconRecord>{MakeRecord(SaverTile(), {"", "", "1"})});
  rig.Play("key Tab\nwait 19t\nshot first\n");
  const Place first = FindTile(ReadShot(rig, "first"));
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 0);
  EXPECT_TRUE(first.exact);
}

TEST(ScreenSaver, ItShowsTheTilesPictureWhateverItsHeaderSays) {
  // As icons and the wallpaper do: the 512 pixel bytes are drawn as 32x32.
  const struct {
    std::uint16_t width;
    std::uint16_t height;
  } headers[] = {{0, 0}, {0, 32}, {32, 0}, {16, 16}, {64, 64}, {0xFFFF, 0xFFFF}};
  for (const auto& header : headers) {
    SCOPED_TRACE(std::to_string(header.width) + "x" + std::to_string(header.height));
    Saver rig(false);
    TileImage tile = SaverTile();
    SetTileHeader(tile, header.width, header.height);
    WriteMenuFile(rig.directory.File("PAPER.ICN"), std::vector<IconRecord>{MakeRecord(tile, {"", "", "1"})});
    rig.Play("key Tab\nwait 19t\nshot first\n");
    const Place first = FindTile(ReadShot(rig, "first"));
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_TRUE(first.exact);
  }
}

TEST(ScreenSaver, EveryLaterImageLiesWhollyOnTheScreenAtARandomPlace) {
  Saver rig;
  std::string steps = "key Tab\nwait 19t\n";
  constexpr int kImages = 60;
  for (int i = 1; i <= kImages; ++i) steps += "wait 6t\nshot image" + std::to_string(i) + "\n";
  rig.Play(steps);
  int moved = 0;
  int lastX = 0;
  for (int i = 1; i <= kImages; ++i) {
    const Place place = FindTile(ReadShot(rig, "image" + std::to_string(i)));
    SCOPED_TRACE(i);
    ASSERT_GE(place.x, 0);
    EXPECT_TRUE(place.exact) << "only the image is drawn: the last one was turned black again";
    EXPECT_LE(place.x, kSaverMostX);
    EXPECT_LE(place.y, kSaverMostY);
    moved += place.x != lastX ? 1 : 0;
    lastX = place.x;
  }
  EXPECT_GT(moved, kImages / 2);
}

TEST(ScreenSaver, EachImageStandsWhereTheGeneratorsNextXThenNextYPutIt) {
  // x := RandomInt(608), then y := RandomInt(447), the generator's sequence
  // going on from the shell's (no wallpaper here, so nothing else draws on it).
  constexpr std::int16_t kSeed = 1234;
  Saver rig;
  rig.beforeStart = [](ShellState& state) {
    state.wallpaperTile = SaverTile();
    RandomSeed(state, kSeed);
  };
  std::string steps = "key Tab\nwait 19t\n";
  constexpr int kImages = 12;
  for (int i = 1; i <= kImages; ++i) steps += "wait 6t\nshot image" + std::to_string(i) + "\n";
  rig.Play(steps);
  ShellState reference;
  RandomSeed(reference, kSeed);
  for (int i = 1; i <= kImages; ++i) {
    SCOPED_TRACE(i);
    const int x = RandomInt(reference, kSaverMostX);
    const int y = RandomInt(reference, kSaverMostY);
    const Place place = FindTile(ReadShot(rig, "image" + std::to_string(i)));
    EXPECT_EQ(place.x, x);
    EXPECT_EQ(place.y, y);
    EXPECT_TRUE(place.exact);
  }
}

TEST(ScreenSaver, AKeyAPixelOfMovementOrAnyButtonEndsItAndTheKeyIsNotPassedOn) {
  const char* enders[] = {"key Down\n", "type x\n", "move 321 240\n", "move 320 239\n", "press middle\n",
                          "press right\n", "press left\n"};
  for (const char* ender : enders) {
    SCOPED_TRACE(ender);
    Saver rig;
    const auto result = rig.Play(std::string("key Tab\nwait 30t\n") + ender + "wait 20t\n");
    EXPECT_TRUE(result.tapeRanOut);
    EXPECT_TRUE(DesktopShown(rig.Machine()));
    EXPECT_EQ(rig.State().page.selectedSlot, 4) << "the key that ended the saver did nothing else";
    EXPECT_TRUE(result.keysLeft.empty());
    EXPECT_EQ(rig.State().slotId, 0);
  }
}

TEST(ScreenSaver, WithoutInputItGoesOn) {
  Saver rig;
  rig.Play("key Tab\nwait 60s\n");
  EXPECT_FALSE(DesktopShown(rig.Machine()));
}

TEST(ScreenSaver, ALongWaitInItCostsAPollAJumpNotOneATick) {
  // The saver looks at nothing while its image stands: the ticks of each of
  // its waits pass at once (the same ticks and pictures as one at a time:
  // MainLoop.ALongWaitShowsTheSameRedrawsAtTheSameTicksAsTickByTick).
  Saver rig;
  rig.Play("key Tab\nwait 3600s\nkey Space\n");
  const std::uint32_t hour = 65543;
  const std::uint64_t jumps = hour / static_cast<std::uint32_t>(kSaverImageTicks);
  EXPECT_LT(rig.session->Host().IdleCalls(), jumps + 100) << "one tick at a time would be " << hour;
  EXPECT_GT(rig.session->Host().IdleCalls(), jumps) << "each jump still waits";
  EXPECT_TRUE(DesktopShown(rig.Machine())) << "the key after the hour ended it";
}

TEST(ScreenSaver, TheIdleLimitStartsItAfterAbout263Seconds) {
  Saver before;
  before.Play("wait 262s\n");
  EXPECT_TRUE(DesktopShown(before.Machine()));
  Saver after;
  after.Play("wait 265s\n");
  EXPECT_FALSE(DesktopShown(after.Machine()));
  // Mouse movement alone does not hold it off.
  Saver moving;
  moving.Play("wait 130s\nmove 10 300\nwait 130s\nmove 20 300\nwait 5s\n");
  EXPECT_FALSE(DesktopShown(moving.Machine()));
}

// The idle limit is looked at only when the clock is redrawn: the first
// redraw comes at once, each later one on the first tick past the 18 that the
// one before allowed, so every 19 ticks; the saver comes at the first redraw
// whose next one would lie more than 4800 ticks after the wait began, the one
// 252 x 19 = 4788 ticks in.
TEST(ScreenSaver, TheIdleLimitFallsOnTheClockRedraw4788TicksIntoTheWait) {
  const struct {
    int ticks;
    bool desktop;
  } cases[] = {{4787, true}, {4789, false}};
  for (const auto& c : cases) {
    Saver rig;
    rig.Play("wait " + std::to_string(c.ticks) + "t\n");
    EXPECT_EQ(DesktopShown(rig.Machine()), c.desktop) << c.ticks << " ticks";
  }
}

TEST(ScreenSaver, WithAnAccessPasswordOnlyTheRightOneEndsIt) {
  Saver rig;
  // A key: the prompt; a wrong password: black again for 16 ticks and the
  // saver runs on; a key and the right password: the desktop.
  const auto result = rig.Play(
      "key Tab\nwait 30t\nkey a\nshot prompt\ntype wrong\nkey Enter\nwait 10t\nshot again\nwait 30t\n"
      "shot running\nkey a\ntype Secret\nkey Enter\n",
      "MAIN /SECRET");
  EXPECT_TRUE(result.tapeRanOut);
  const Shot prompt = ReadShot(rig, "prompt");
  int white = 0;
  for (int y = 0; y < 16; ++y) white += prompt.At(2, y) == 15 ? 1 : 0;
  EXPECT_GT(white, 0) << "Password ? at the top left";
  EXPECT_EQ(FindTile(ReadShot(rig, "again")).x, -1) << "blank again after a wrong password";
  EXPECT_GE(FindTile(ReadShot(rig, "running")).x, 0);
  EXPECT_TRUE(DesktopShown(rig.Machine()));
  EXPECT_EQ(rig.State().hotSpotCount, 59);
}

TEST(ScreenSaver, AfterItTheTitleStatusBarAndPageAreDrawnAgainOnTheSamePage) {
  Saver rig;
  rig.Play("key PgDn\nkey Down\nkey Tab\nwait 30t\nkey Esc\nwait 2t\n");
  EXPECT_TRUE(DesktopShown(rig.Machine()));
  EXPECT_EQ(PixelAt(rig.Machine(), 300, 479), 1) << "the status bar";
  EXPECT_EQ(rig.State().page.currentPage, 2);
  EXPECT_EQ(rig.State().page.selectedSlot, 4);
}

TEST(ScreenSaver, FromAnAccessoryItEndsOnThePlainDesktopWithTheAccessoryAbandoned) {
  const char* starts[] = {
      "key Alt+C\nwait 300s\n",           // the idle limit inside the calendar's input wait
      "key Alt+C\nkey Tab\nwait 30t\n",   // the calendar's Tab
      "key F1\nkey Down\nkey Down\nkey Enter\nwait 30t\n",  // the pop-up menu's Screen Saver
      "key Alt+N\ntype 12\nkey Tab\nwait 30t\n",          // the calculator's Tab
  };
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    Saver rig;
    rig.Play(std::string(start) + "shot saver\nkey a\nwait 2t\nkey PgDn\n");
    EXPECT_GE(FindTile(ReadShot(rig, "saver")).x, 0) << "the saver ran";
    EXPECT_TRUE(DesktopShown(rig.Machine()));
    EXPECT_EQ(rig.State().hotSpotCount, 59) << "the desktop's hot spots, not the accessory's";
    EXPECT_EQ(rig.State().page.currentPage, 2) << "the main loop acts on keys again";
  }
}

TEST(ScreenSaver, WithNoTileTheScreenStaysBlackAndInputEndsIt) {
  Saver rig(false);
  rig.Play("key Tab\nwait 40t\n");
  EXPECT_TRUE(ScreenBlack(rig.Machine()));
  Saver ended(false);
  ended.Play("key Tab\nwait 40t\nkey Enter\nwait 1t\n");
  EXPECT_TRUE(DesktopShown(ended.Machine()));
}

TEST(ScreenSaver, AWrongIconPasswordStartsItAndTheDesktopComesBack) {
  ShellRig rig;
  WriteMenuFile(rig.directory.File("MAIN.MNU"), std::vector<IconRecord>{MakeRecord(NumberedImage(1), {"A", "DIR", "pw"})});
  const auto result = rig.Run("MAIN", "key Enter\nkey Enter\ntype no\nkey Enter\nwait 30t\nkey a\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_FALSE(result.commandComplete);
  EXPECT_TRUE(DesktopShown(rig.Machine()));
}

}  // namespace
}  // namespace kestran::testing
