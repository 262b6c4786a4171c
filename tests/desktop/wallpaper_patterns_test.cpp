// The ten laying patterns: the order of the places each one covers (watched
// put by put on the screen), the desktop area covered with nothing drawn
// outside it, the random choice of pattern, and golden pictures half-way and
// complete.
#include "desktop/wallpaper_patterns.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop/wallpaper.h"
#include "desktop_rig.h"
#include "fixtures/menu_files.h"
#include "platform/random.h"
#include "support/golden.h"

namespace kestran {
namespace {

using testing::Canvas;
using testing::DesktopRig;
using testing::PixelAt;
using testing::ScreenMatches;
using testing::Speckle;

struct Place {
  int column;
  int row;
  bool operator==(const Place&) const = default;
  auto operator<=>(const Place&) const = default;
};
using Order = std::vector<Place>;

Place M(Place a) { return {19 - a.column, 13 - a.row}; }
Place H(Place a) { return {19 - a.column, a.row}; }
Place V(Place a) { return {a.column, 13 - a.row}; }

// 0, 1, ..., n - 1, n - 1, ..., 0, 0, 1, ...: a coordinate bouncing between 0 and n - 1.
int Triangle(int t, int n) {
  const int p = t % (2 * n);
  return p < n ? p : 2 * n - 1 - p;
}

// The places of each pattern in the order its table gives, written out here
// independently of the code under test.
Order ExpectedOrder(int pattern) {
  Order order;
  auto put = [&order](Place p) { order.push_back(p); };
  switch (pattern) {
    case 1:  // checkerboard
      for (int r = 0; r <= 12; r += 2) {
        for (int n = 0; n < 10; ++n) {
          const int c = (r / 2) % 2 == 0 ? 2 * n : 18 - 2 * n;
          put({c, r});
          put({c + 1, 13 - r});
        }
      }
      for (int c = 0; c <= 18; c += 2) {
        for (int n = 0; n < 7; ++n) {
          const Place a{c, (c / 2) % 2 == 0 ? 13 - 2 * n : 1 + 2 * n};
          put(a);
          put(M(a));
        }
      }
      break;
    case 2:  // spiral, ring by ring from the outside
      for (int ring = 0; ring < 7; ++ring) {
        for (int c = ring; c <= 19 - ring; ++c) put({c, ring});
        for (int r = ring + 1; r <= 13 - ring; ++r) put({19 - ring, r});
        for (int c = 18 - ring; c >= ring; --c) put({c, 13 - ring});
        for (int r = 12 - ring; r >= ring + 1; --r) put({ring, r});
      }
      break;
    case 3: {  // zigzag along the diagonals column + row = d, the first 140 places
      Order a;
      for (int d = 0; d <= 16; ++d) {
        Order diagonal;
        for (int r = 0; r <= 13; ++r) {
          if (d - r >= 0 && d - r <= 19) diagonal.push_back({d - r, r});  // down and to the left
        }
        if (d % 2 == 1) diagonal = Order(diagonal.rbegin(), diagonal.rend());
        a.insert(a.end(), diagonal.begin(), diagonal.end());
      }
      a.resize(140);
      for (const Place p : a) {
        put(p);
        put(M(p));
      }
      break;
    }
    case 4:  // column snake
      for (int c = 0; c <= 19; ++c) {
        for (int n = 0; n < 7; ++n) {
          const Place a{c, c % 2 == 0 ? 2 * n : 12 - 2 * n};
          put(a);
          put(M(a));
        }
      }
      break;
    case 5:  // bounce
      for (int t = 0; t < 140; ++t) {
        const Place a{Triangle(t, 20), Triangle(t, 14)};
        put(a);
        put(M(a));
      }
      break;
    case 6:  // halves
      for (int k = 0; k < 70; ++k) {
        const int r = k / 10;
        const Place a{r % 2 == 0 ? k % 10 : 9 - k % 10, r};
        const int c = k / 7;
        const Place b{c, c % 2 == 0 ? 13 - k % 7 : 7 + k % 7};
        put(a);
        put(b);
        put(M(a));
        put(M(b));
      }
      break;
    case 7:  // quadrants
      for (int k = 0; k < 70; ++k) {
        const int r = k / 10;
        const Place a{r % 2 == 0 ? k % 10 : 9 - k % 10, r};
        put(a);
        put(M(a));
        put(H(a));
        put(V(a));
      }
      break;
    case 8:  // row snake
      for (int k = 0; k < 140; ++k) {
        const int line = k / 20;
        const Place a{line % 2 == 0 ? k % 20 : 19 - k % 20, 2 * line};
        put(a);
        put(M(a));
      }
      break;
    case 9:  // quadrant bounce
      for (int t = 0; t < 70; ++t) {
        const Place a{Triangle(t, 10), Triangle(t, 7)};
        put(a);
        put(M(a));
        put(V(a));
        put(H(a));
      }
      break;
    case 10:  // interleave
      for (int k = 0; k < 70; ++k) {
        const int rowLine = k / 10;
        const Place a{rowLine % 2 == 0 ? 2 * (k % 10) : 18 - 2 * (k % 10), 2 * rowLine};
        const int columnLine = k / 7;
        const Place b{19 - 2 * columnLine, columnLine % 2 == 0 ? 2 * (k % 7) : 12 - 2 * (k % 7)};
        put(a);
        put(M(a));
        put(b);
        put(M(b));
      }
      break;
    default: break;
  }
  return order;
}

constexpr int kMarker = colour::kYellow;

// Watches the screen after each image put and notes the one grid place that
// the put covered with the marker tile; {-1, -1} when the put covered no new
// place (a place put twice, or a put off the grid) or more than one.
class PlaceRecorder {
 public:
  explicit PlaceRecorder(DesktopRig& rig) {
    rig.host.onImagePut = [this](pc::Machine& machine, int) {
      Place found{-1, -1};
      int fresh = 0;
      for (int r = 0; r < 14; ++r) {
        for (int c = 0; c < 20; ++c) {
          bool& seen = covered_[static_cast<std::size_t>(r * 20 + c)];
          if (seen || PixelAt(machine, 32 * c + 9, 16 + 32 * r + 21) != kMarker) continue;
          seen = true;
          found = {c, r};
          ++fresh;
        }
      }
      order.push_back(fresh == 1 ? found : Place{-1, -1});
    };
  }
  Order order;

 private:
  std::array<bool, 280> covered_{};
};

// Where two orders first part, for a readable failure.
std::string FirstDifference(const Order& got, const Order& want) {
  for (std::size_t n = 0; n < std::max(got.size(), want.size()); ++n) {
    auto text = [n](const Order& order) {
      if (n >= order.size()) return std::string("nothing");
      return "(" + std::to_string(order[n].column) + ", " + std::to_string(order[n].row) + ")";
    };
    if (n >= got.size() || n >= want.size() || got[n] != want[n]) {
      return "put " + std::to_string(n + 1) + " covered " + text(got) + ", expected " + text(want);
    }
  }
  return "the same";
}

// The pattern whose expected order this is, 0 for none.
int PatternOf(const Order& order) {
  for (int pattern = 1; pattern <= kPatternCount; ++pattern) {
    if (order == ExpectedOrder(pattern)) return pattern;
  }
  return 0;
}

// A rig whose desktop area is black and whose tile is the marker.
struct MarkerRig {
  MarkerRig() : recorder(rig) {
    rig.Paint([](int, int) { return colour::kBlack; });
    rig.state.wallpaperTile = testing::SolidTile(kMarker);
  }
  DesktopRig rig;
  PlaceRecorder recorder;
};

class PatternTest : public ::testing::TestWithParam<int> {};

TEST_P(PatternTest, ExpectedOrderOfTheTestItselfHoldsEveryPlaceOnce) {
  const Order want = ExpectedOrder(GetParam());
  const std::set<Place> distinct(want.begin(), want.end());
  EXPECT_EQ(want.size(), 280u);
  EXPECT_EQ(distinct.size(), 280u);
  for (const Place p : want) {
    EXPECT_TRUE(p.column >= 0 && p.column <= 19 && p.row >= 0 && p.row <= 13) << p.column << "," << p.row;
  }
}

TEST_P(PatternTest, PutsEveryPlaceOnceInTheOrderAndWithTheMirrorsOfItsTable) {
  MarkerRig marker;
  LayWallpaperPattern(marker.rig.state, GetParam());
  const Order want = ExpectedOrder(GetParam());
  EXPECT_EQ(marker.recorder.order, want) << FirstDifference(marker.recorder.order, want);
}

TEST_P(PatternTest, CoversTheDesktopAreaWithTheTileAndDrawsNothingOutsideIt) {
  DesktopRig rig;
  rig.Paint(Speckle);
  const TileImage tile = testing::NumberedImage(7);
  rig.state.wallpaperTile = tile;
  Canvas expected = Canvas::OfScreen(rig.machine);
  for (int r = 0; r < 14; ++r) {
    for (int c = 0; c < 20; ++c) expected.Tile(32 * c, 16 + 32 * r, tile);
  }
  LayWallpaperPattern(rig.state, GetParam());
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  EXPECT_EQ(rig.host.imagesPut, 280);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternTest, ::testing::Range(1, kPatternCount + 1),
                         [](const auto& param) { return "Pattern" + std::to_string(param.param); });

TEST(LayWallpaperTest, PatternFollowsOneRandomIntOfTenAndEleventhResultIsPatternOne) {
  // A seed for each result 0..10 of the first RandomInt(10).
  std::array<int, 11> seedFor{};
  seedFor.fill(-1);
  for (int seed = 1; seed < 5000; ++seed) {
    ShellState scratch;
    RandomSeed(scratch, static_cast<std::int16_t>(seed));
    const int k = RandomInt(scratch, 10);
    if (seedFor[static_cast<std::size_t>(k)] < 0) seedFor[static_cast<std::size_t>(k)] = seed;
  }
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE("RandomInt(10) = " + std::to_string(k));
    ASSERT_GT(seedFor[static_cast<std::size_t>(k)], 0);
    MarkerRig marker;
    RandomSeed(marker.rig.state, static_cast<std::int16_t>(seedFor[static_cast<std::size_t>(k)]));
    ShellState scratch;
    scratch.random = marker.rig.state.random;
    RandomInt(scratch, 10);

    LayWallpaper(marker.rig.state);
    EXPECT_EQ(PatternOf(marker.recorder.order), k == 10 ? 1 : k + 1);
    // Exactly one number is drawn from the generator.
    EXPECT_EQ(marker.rig.state.random.s1, scratch.random.s1);
    EXPECT_EQ(marker.rig.state.random.s2, scratch.random.s2);
    EXPECT_EQ(marker.rig.state.random.s3, scratch.random.s3);
  }
}

// The desktop as the golden pictures show it: the frame over a black screen,
// one numbered tile for all patterns, whose edges show each place.
TEST(Golden, WallpaperPatternsHalfWayAndComplete) {
  for (int pattern = 1; pattern <= kPatternCount; ++pattern) {
    SCOPED_TRACE("pattern " + std::to_string(pattern));
    DesktopRig rig;
    rig.state.menuPath = "C:\\MAIN.MNU";
    rig.state.dateLine = " - Friday, Dec. 20, 2024";
    DrawFrame(rig.state);
    rig.state.wallpaperTile = testing::NumberedImage(3);
    std::string halfWay = "not reached";
    rig.host.onImagePut = [&](pc::Machine& machine, int puts) {
      if (puts != 140) return;
      halfWay = testing::CompareWithGolden(machine, "wallpaper-pattern-" + std::to_string(pattern) + "-half");
    };
    LayWallpaperPattern(rig.state, pattern);
    EXPECT_EQ(halfWay, "");
    // Complete, every pattern leaves the same picture.
    EXPECT_EQ(testing::CompareWithGolden(rig.machine, "wallpaper-complete"), "");
  }
}

}  // namespace
}  // namespace kestran
