// The wallpaper as a user meets it: the first wallpaper at start-up, Alt+W,
// Show Paper (Alt+S) ended by a key or a left click,
// Alt+F kept over a restart, Alt+R clearing the stored choice, and runs with
// a fixed clock that are the same shot for shot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell_rig.h"
#include "platform/random.h"
#include "support/golden.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

// One icon in slot 4 and a PAPER.ICN of `tiles` numbered tiles beside it.
struct PaperDesktop : ShellRig {
  PaperDesktop(int tiles, std::string_view choice) {
    WriteNumberedMenu(directory.File("MAIN.MNU"), 1);
    WriteWallpaperFile(Paper(), tiles, choice);
  }
  common::RunResult Play(const std::string& steps) { return Run("MAIN", "key Enter\n" + steps); }
  std::filesystem::path Paper() const { return directory.File("PAPER.ICN"); }
  std::string StoredChoice() const {
    const std::vector<std::uint8_t> bytes = ReadBytes(Paper());
    return std::string(bytes.begin() + 551, bytes.begin() + 555);
  }
  // The grid place (column, row) shows tile `number`; the bottom-right places
  // lie far from the one icon and its label.
  bool PlaceShows(int column, int row, int number) {
    const TileImage tile = NumberedImage(number);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        if (PixelAt(Machine(), 32 * column + x, 16 + 32 * row + y) != TilePixel(tile, x, y)) return false;
      }
    }
    return true;
  }
};

std::int16_t RandomChoice(std::uint32_t ticks, std::int16_t count) {
  ShellState scratch;
  RandomSeed(scratch, static_cast<std::int16_t>(static_cast<std::uint16_t>(ticks & 0xFFFF)));
  const int n = RandomInt(scratch, count) + 1;
  return static_cast<std::int16_t>(n > count ? count : n);
}

TEST(Wallpaper, TheStoredChoiceIsTheFirstWallpaperAndAltWTakesTheNextOneAfterTheLastTheFirst) {
  PaperDesktop desktop(3, "2   ");
  desktop.Play("");
  EXPECT_EQ(desktop.State().wallpaperNumber, 2);
  EXPECT_TRUE(desktop.PlaceShows(19, 13, 2));
  EXPECT_TRUE(desktop.PlaceShows(5, 6, 2));

  desktop.Play("key Alt+W\n");
  EXPECT_EQ(desktop.State().wallpaperNumber, 3);
  EXPECT_TRUE(desktop.PlaceShows(19, 13, 3));

  desktop.Play("key Alt+W\nkey Alt+W\n");
  EXPECT_EQ(desktop.State().wallpaperNumber, 1);
  EXPECT_TRUE(desktop.PlaceShows(19, 13, 1));
  EXPECT_EQ(desktop.StoredChoice(), "2   ") << "New Wallpaper stores nothing";
}

TEST(Wallpaper, WithoutAWallpaperFileTheDesktopIsBlackAndTheWallpaperKeysChangeNothing) {
  ShellRig rig;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 1);
  rig.Run("MAIN", "key Enter\nkey Alt+W\nkey Alt+S\nkey Alt+R\n");
  EXPECT_EQ(PixelAt(rig.Machine(), 630, 450), colour::kBlack);
  EXPECT_FALSE(std::filesystem::exists(rig.directory.File("PAPER.ICN")));
  rig.Run("MAIN", "key Enter\nkey Alt+F\n");
  EXPECT_FALSE(std::filesystem::exists(rig.directory.File("PAPER.ICN")));
  EXPECT_NE(rig.sounds.str().find("bell"), std::string::npos) << "Fixed Paper without a file rings the bell";
}

TEST(Wallpaper, FixedPaperIsStillTheFirstWallpaperAfterARestart) {
  PaperDesktop desktop(12, "    ");
  desktop.Play("");
  const int first = desktop.State().wallpaperNumber;
  const std::vector<std::uint8_t> before = ReadBytes(desktop.Paper());

  desktop.Play("key Alt+W\nkey Alt+F\n");
  const int fixed = first % 12 + 1;
  std::vector<std::uint8_t> want = before;
  const std::string field = (std::to_string(fixed) + "    ").substr(0, 4);
  std::copy(field.begin(), field.end(), want.begin() + 551);
  EXPECT_EQ(ReadBytes(desktop.Paper()), want);

  desktop.clock = "2025-03-04 17:45:10";  // another start time would choose another at random
  desktop.Play("");
  EXPECT_EQ(desktop.State().wallpaperNumber, fixed);
  EXPECT_TRUE(desktop.PlaceShows(19, 13, fixed));
}

TEST(Wallpaper, RandomPaperClearsTheStoredChoiceSoTheNextStartChoosesFromItsTicks) {
  PaperDesktop desktop(5, "2   ");
  desktop.Play("key PgDn\nkey Alt+R\n");
  EXPECT_EQ(desktop.StoredChoice(), "    ");
  EXPECT_EQ(desktop.State().page.currentPage, 1);

  for (const std::uint32_t ticks : {100000u, 100001u, 777777u}) {
    desktop.startTicks = ticks;
    desktop.Play("");
    EXPECT_EQ(desktop.State().wallpaperNumber, RandomChoice(ticks, 5)) << ticks;
    EXPECT_TRUE(desktop.PlaceShows(19, 13, desktop.State().wallpaperNumber));
  }
}

TEST(Wallpaper, ShowPaperLaysTheFollowingWallpapersUntilAKeyThatDoesNothingElse) {
  PaperDesktop desktop(4, "1   ");
  // Wallpapers 2 and 3 are laid at the show's ticks 0 and 16; the key is seen after the second pause.
  desktop.Play("key Alt+S\nwait 20t\nshot show\nkey Alt+W\n");
  EXPECT_EQ(desktop.State().wallpaperNumber, 3) << "Alt+W ended the show and did nothing else";
  EXPECT_TRUE(desktop.PlaceShows(19, 13, 3));
  EXPECT_FALSE(desktop.PlaceShows(0, 0, 3)) << "the page with its icon is drawn again";
  EXPECT_EQ(desktop.StoredChoice(), "1   ");

  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  ASSERT_TRUE(ReadPalettePng(desktop.directory.File("show.png").string(), width, height, pixels));
  const TileImage tile = NumberedImage(3);
  int wrong = 0;
  for (int y = 16; y < 464; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (pixels[static_cast<std::size_t>(y * width + x)] != TilePixel(tile, x % 32, (y - 16) % 32)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "during the show the whole desktop area is the wallpaper, icons and all covered";
}

TEST(Wallpaper, ShowPaperEndsOnALeftClickAndGoesRoundAfterTheLast) {
  PaperDesktop desktop(3, "2   ");
  // Laid at ticks 0 (3), 16 (1), 32 (2) and, as a right click does not end
  // the show, 48 (3); the left click is seen after the fourth pause.
  desktop.Play("key Alt+S\nwait 40t\nclick right 300 300\nwait 10t\nclick left 300 300\n");
  EXPECT_EQ(desktop.State().wallpaperNumber, 3);
  EXPECT_TRUE(desktop.PlaceShows(19, 13, 3));
}

// The shots of one run of the tape, as bytes.
std::vector<std::vector<std::uint8_t>> ShotsOf(const std::string& clock, const std::string& choice) {
  PaperDesktop desktop(6, choice);
  desktop.clock = clock;
  desktop.Play("shot a\nkey Alt+W\nshot b\nkey Alt+R\nshot c\nkey Alt+W\nshot d\n"
               "key Alt+S\nwait 8t\nshot e\nwait 30t\nshot f\nkey Space\nshot g\n");
  std::vector<std::vector<std::uint8_t>> shots;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png"}) {
    shots.push_back(ReadBytes(desktop.directory.File(name)));
  }
  return shots;
}

TEST(Wallpaper, ARunWithAFixedClockIsTheSameShotForShot) {
  for (const std::string choice : {"    ", "3   "}) {
    const auto first = ShotsOf("2026-12-21 10:00:00", choice);
    const auto second = ShotsOf("2026-12-21 10:00:00", choice);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t n = 0; n < first.size(); ++n) {
      EXPECT_FALSE(first[n].empty());
      EXPECT_TRUE(first[n] == second[n]) << "shot " << n << " with stored choice '" << choice << "'";
    }
  }
}

TEST(Golden, DesktopOverItsFixedWallpaper) {
  PaperDesktop desktop(3, "2   ");
  WriteNumberedMenu(desktop.directory.File("MAIN.MNU"), 12);
  // Tile 2 a quiet pattern of its own, so the icons stand out.
  std::vector<IconRecord> tiles = NumberedRecords(3);
  tiles[0].password = Field<4>("2");
  tiles[1].image = MakeTile([](int x, int y) {
    const int dx = x % 16 - 8, dy = y % 16 - 8;
    return dx * dx + dy * dy < 20 ? colour::kLightCyan : colour::kBlue;
  });
  WriteMenuFile(desktop.Paper(), tiles);
  desktop.Play("");
  EXPECT_EQ(desktop.State().wallpaperNumber, 2);
  EXPECT_EQ(CompareWithGolden(desktop.Machine(), "desktop-over-wallpaper"), "");
}

}  // namespace
}  // namespace kestran::testing
