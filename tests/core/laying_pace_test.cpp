// Which layings of the wallpaper the shell marks for a window host to pace:
// the first desktop and the four wallpaper commands (from their keys and
// from the pop-up menu), and nothing else: page turns, sub-menus, the page
// drawn again after the pop-up, an accessory or the screen saver lay at
// drawing speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell_rig.h"

namespace kestran::testing {
namespace {

constexpr int kTilesALaying = 280;

struct PacedPuts {
  int paced = 0;
  int unpaced = 0;
};

// A two-page menu whose first icon opens SUB.MNU and three wallpapers: the
// puts of the first desktop and of the steps after the notice, paced or not.
PacedPuts PutsDuring(const std::string& steps) {
  ShellRig rig;
  std::vector<IconRecord> records = NumberedRecords(60);
  records[0] = MakeRecord(NumberedImage(1), {"SUB", "SUB.MNU", ""});
  WriteMenuFile(rig.directory.File("MAIN.MNU"), records);
  WriteNumberedMenu(rig.directory.File("SUB.MNU"), 2);
  WriteWallpaperFile(rig.directory.File("PAPER.ICN"), 3, "1   ");
  PacedPuts puts;
  rig.onImagePut = [&](pc::Machine& machine) { ++(machine.LayingPaced() ? puts.paced : puts.unpaced); };
  rig.Run("MAIN", "key Enter\n" + steps);
  return puts;
}

TEST(LayingPace, OnlyTheWallpaperCommandsLayingsAreMarkedAsThePoint) {
  struct Case {
    const char* what;
    std::string steps;
    int pacedLayings;  // after the first desktop's
  };
  const Case cases[] = {
      {"the first desktop alone", "", 0},
      {"Alt+W", "key Alt+W\n", 1},
      {"Alt+F", "key Alt+F\n", 1},
      {"Alt+R", "key Alt+R\n", 1},
      {"Show Paper, two wallpapers shown", "key Alt+S\nwait 20t\nkey Space\n", 2},
      {"the pop-up's New Wallpaper", "key F1\nkey Down\nkey Down\nkey Down\nkey Enter\n", 1},
      {"the pop-up's Fixed Paper", "key F1\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n", 1},
      {"Page Down and Page Up", "key PgDn\nkey PgUp\n", 0},
      {"a sub-menu opened", "key Enter\n", 0},
      {"the pop-up closed", "key F1\nkey Esc\n", 0},
      {"the calendar", "key Alt+C\nkey Esc\n", 0},
      {"the calculator", "key Alt+N\nkey Esc\n", 0},
      {"the screen saver", "key Tab\nwait 20t\nkey Space\n", 0},
  };
  for (const Case& c : cases) {
    const PacedPuts puts = PutsDuring(c.steps);
    EXPECT_EQ(puts.paced, (1 + c.pacedLayings) * kTilesALaying) << c.what;
    EXPECT_GT(puts.unpaced, 0) << c.what << ": the page's icons are never paced";
  }
}

}  // namespace
}  // namespace kestran::testing
