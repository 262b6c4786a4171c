// Draws the demo desktop's icons and wallpaper tiles as 32x32 PNG pictures in
// the 16 VGA colours, from simple shapes, into the directory given; and, into
// a second directory when one is given, the desktop entry's icon in the sizes
// it is installed in, laid out as an icon theme's folders are
// (SIZExSIZE/apps/kestran.png).
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hosts/common/emblem.h"
#include "tools/kestran_menu/png_image.h"

namespace {

// Paints small pictures as arrays of colour numbers and writes each one out as a PNG. Every icon
// function starts from a black Picture and lays shapes over one another, so the order of its calls
// decides what stays visible; Tiles instead works out each pixel from its coordinates. The order
// of these enumerators matters, because their values 0 to 15 are what the pixels hold and what
// WriteIndexedPng receives. main builds the pictures, passes them to Write and adds up its results
// for the exit status.
enum Colour : std::uint8_t {
  kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGrey,
  kDarkGrey, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite
};

// Pixels lie row by row, so (x, y) is at y * 32 + x: the point (3, 2) is at index 67.
struct Picture {
  std::array<std::uint8_t, 32 * 32> pixels{};
  explicit Picture(std::uint8_t background = kBlack) { pixels.fill(background); }
  // Points outside the picture are dropped, so shapes may run over an edge. Without the test on x,
  // a point at x = 32 would land at the start of the next row.
  void Set(int x, int y, std::uint8_t colour) {
    if (x >= 0 && x < 32 && y >= 0 && y < 32) pixels[static_cast<std::size_t>(y * 32 + x)] = colour;
  }
  // Both corners are included: equal y values give a line one pixel high, and a second corner
  // before the first draws nothing.
  void Fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Set(x, y, colour);
  }
  // The border is one pixel thick and lies inside the given corners; the interior keeps what was
  // painted before.
  void Frame(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    Fill(x1, y1, x2, y1, colour);
    Fill(x1, y2, x2, y2, colour);
    Fill(x1, y1, x1, y2, colour);
    Fill(x2, y1, x2, y2, colour);
  }
  // Compares squared distances, which needs no square root. The rim is included: radius 13 around
  // 16 reaches from 3 to 29.
  void Disc(int cx, int cy, int radius, std::uint8_t colour) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Set(x, y, colour);
  }
  // Overwrites the whole picture, so anything painted earlier is lost.
  void Each(const std::function<std::uint8_t(int, int)>& colour) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) Set(x, y, colour(x, y));
  }
};

Picture FromPixels(const std::array<std::uint8_t, 32 * 32>& pixels) {
  Picture p;
  p.pixels = pixels;
  return p;
}

// --- Icons ------------------------------------------------------------------------

Picture Folder(std::uint8_t colour) {
  Picture p;
  p.Fill(2, 8, 13, 11, colour);
  p.Fill(2, 11, 29, 27, colour);
  // Black on the black background, this border trims the folder by a pixel and cuts the tab off
  // from the body at row 11.
  p.Frame(2, 11, 29, 27, kBlack);
  p.Fill(4, 14, 27, 14, kWhite);
  return p;
}

Picture Document(std::uint8_t ink) {
  Picture p;
  p.Fill(7, 3, 24, 28, kWhite);
  p.Frame(7, 3, 24, 28, kDarkGrey);
  for (int y = 8; y <= 24; y += 4) p.Fill(10, y, 21, y, ink);
  return p;
}

Picture Terminal(std::uint8_t glow) {
  Picture p;
  p.Fill(3, 4, 28, 22, kDarkGrey);
  p.Fill(5, 6, 26, 20, kBlack);
  p.Fill(7, 8, 12, 8, glow);
  p.Fill(7, 11, 18, 11, glow);
  p.Fill(7, 14, 9, 14, glow);
  p.Fill(12, 24, 19, 26, kLightGrey);
  p.Fill(8, 27, 23, 28, kLightGrey);
  return p;
}

Picture Calculator() {
  Picture p;
  p.Fill(7, 2, 24, 29, kLightGrey);
  p.Frame(7, 2, 24, 29, kBlack);
  p.Fill(9, 4, 22, 9, kGreen);
  // Keys are 3x3 pixels, 5 apart across and 4 apart down. The last one, at row 3 and column 2,
  // covers (19, 24) to (21, 26) and is the red one.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      p.Fill(9 + column * 5, 12 + row * 4, 11 + column * 5, 14 + row * 4, row == 3 && column == 2 ? kRed : kBlack);
  return p;
}

Picture Globe() {
  Picture p;
  p.Disc(16, 16, 13, kLightBlue);
  // 169 is 13 squared, the disc's radius, so the green patches never spill past the globe. At (10,
  // 16) the sum is 2 + 4 = 6, divisible by 3, hence green; at (16, 16) it is 7 and stays blue.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if ((x - 16) * (x - 16) + (y - 16) * (y - 16) <= 169 && (x / 5 + y / 4) % 3 == 0) p.Set(x, y, kLightGreen);
  return p;
}

Picture Chip(std::uint8_t colour) {
  Picture p;
  p.Fill(8, 8, 23, 23, colour);
  // Runs through 9, 12, 15, 18 and 21: five pins on each side, each ending right against the body.
  for (int i = 9; i <= 22; i += 3) {
    p.Fill(i, 4, i, 7, kLightGrey);
    p.Fill(i, 24, i, 27, kLightGrey);
    p.Fill(4, i, 7, i, kLightGrey);
    p.Fill(24, i, 27, i, kLightGrey);
  }
  p.Fill(12, 12, 19, 19, kBlack);
  return p;
}

Picture Clock(std::uint8_t rim) {
  Picture p;
  p.Disc(16, 16, 13, rim);
  // The smaller disc leaves a rim two pixels wide, and has to come before the hands and hour marks
  // that lie on it.
  p.Disc(16, 16, 11, kWhite);
  p.Fill(16, 7, 16, 16, kBlack);
  p.Fill(16, 16, 22, 16, kBlack);
  p.Set(16, 6, kRed);
  p.Set(26, 16, kRed);
  p.Set(16, 26, kRed);
  p.Set(6, 16, kRed);
  return p;
}

Picture CalendarPage(std::uint8_t band) {
  Picture p;
  p.Fill(5, 5, 26, 27, kWhite);
  p.Fill(5, 5, 26, 10, band);
  p.Frame(5, 5, 26, 27, kDarkGrey);
  // The rings come after the band and the frame so that they cross the page's top edge.
  p.Fill(10, 3, 11, 7, kDarkGrey);
  p.Fill(20, 3, 21, 7, kDarkGrey);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column) p.Fill(7 + column * 4, 13 + row * 3, 8 + column * 4, 14 + row * 3, kDarkGrey);
  return p;
}

Picture Person(std::uint8_t shirt) {
  Picture p;
  // The brown disc is one pixel larger than the face laid over it, which leaves a thin outline.
  p.Disc(16, 10, 6, kBrown);
  p.Disc(16, 10, 5, kLightRed);
  p.Fill(8, 18, 23, 29, shirt);
  p.Fill(10, 17, 21, 17, shirt);
  return p;
}

Picture Padlock() {
  Picture p;
  p.Frame(10, 4, 21, 15, kLightGrey);
  p.Frame(11, 5, 20, 15, kLightGrey);
  // Painted after the two nested frames of the shackle, so the body hides their lower ends.
  p.Fill(6, 14, 25, 28, kYellow);
  p.Frame(6, 14, 25, 28, kBrown);
  p.Disc(15, 20, 2, kBlack);
  p.Fill(15, 21, 16, 25, kBlack);
  return p;
}

Picture Disk(std::uint8_t body) {
  Picture p;
  p.Fill(4, 4, 27, 27, body);
  p.Fill(9, 4, 22, 12, kLightGrey);
  p.Fill(18, 5, 20, 11, body);
  p.Fill(8, 17, 23, 27, kWhite);
  p.Fill(10, 20, 21, 20, kBlue);
  p.Fill(10, 23, 21, 23, kBlue);
  return p;
}

Picture Gear(std::uint8_t colour) {
  Picture p;
  p.Disc(16, 16, 10, colour);
  p.Fill(14, 2, 17, 29, colour);
  p.Fill(2, 14, 29, 17, colour);
  p.Fill(6, 6, 9, 9, colour);
  p.Fill(22, 6, 25, 9, colour);
  p.Fill(6, 22, 9, 25, colour);
  p.Fill(22, 22, 25, 25, colour);
  // The hole comes last; the two bars cross the centre and would fill it.
  p.Disc(16, 16, 4, kBlack);
  return p;
}

Picture Dice() {
  Picture p;
  p.Fill(5, 5, 26, 26, kWhite);
  p.Frame(5, 5, 26, 26, kDarkGrey);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {21, 10}, {15, 15}, {10, 21}, {21, 21}}) p.Disc(x, y, 2, kRed);
  return p;
}

// The ink must be at most 14, since odd bars use the next colour number: light blue, 9, alternates
// with light green, 10. Bar 0 is one pixel high, and bar 5 fills columns 28 to 31 from row 8 down.
Picture Numbers(std::uint8_t ink) {
  Picture p(kBlack);
  // Bars of rising height: a count.
  for (int i = 0; i < 6; ++i) p.Fill(3 + i * 5, 28 - i * 4, 6 + i * 5, 28, static_cast<std::uint8_t>(ink + (i % 2)));
  return p;
}

Picture Arrow(std::uint8_t colour) {
  Picture p;
  // The head widens by a pixel above and below per column, from the tip at (5, 16) to rows 7 to 25
  // at column 14, so the arrow points left.
  for (int i = 0; i < 10; ++i) p.Fill(5 + i, 16 - i, 5 + i, 16 + i, colour);
  p.Fill(15, 12, 27, 20, colour);
  return p;
}

Picture Speech(std::uint8_t colour) {
  Picture p;
  p.Fill(3, 5, 28, 20, colour);
  p.Frame(3, 5, 28, 20, kBlack);
  // The tail starts just below the frame and loses a pixel on its right with each row, ending as
  // one pixel at (8, 26).
  for (int i = 0; i < 6; ++i) p.Fill(8, 21 + i, 13 - i, 21 + i, colour);
  p.Fill(7, 10, 24, 10, kBlack);
  p.Fill(7, 14, 19, 14, kBlack);
  return p;
}

// --- Wallpaper tiles ------------------------------------------------------------------

std::vector<Picture> Tiles() {
  std::vector<Picture> tiles;
  // The order of these calls sets the file numbers given in main; a tile added in the middle
  // renumbers those after it.
  auto add = [&tiles](const std::function<std::uint8_t(int, int)>& colour) {
    Picture p;
    p.Each(colour);
    tiles.push_back(p);
  };
  add([](int x, int y) -> std::uint8_t {  // bricks
    const int row = y / 8;
    // Odd rows move by half a brick: their joints fall at x = 7 and 23, those of even rows at 15
    // and 31.
    const int shift = row % 2 == 0 ? 0 : 8;
    return (y % 8 == 7 || (x + shift) % 16 == 15) ? kLightGrey : kRed;
  });
  add([](int x, int y) -> std::uint8_t { return ((x / 8 + y / 8) % 2 == 0) ? kBlue : kLightBlue; });  // checks
  add([](int x, int y) -> std::uint8_t { return ((x + y) / 4 % 2 == 0) ? kGreen : kLightGreen; });   // stripes
  add([](int x, int y) -> std::uint8_t {  // waves
    // Eight steps of four columns fill the 32 pixels exactly, and the table starts and ends at 0,
    // so neighbouring tiles join without a jump.
    static constexpr int kWave[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    return ((y + kWave[x / 4 % 8]) % 8 < 3) ? kLightCyan : kCyan;
  });
  add([](int x, int y) -> std::uint8_t {  // dots
    const int dx = x % 8 - 3;
    const int dy = y % 8 - 3;
    return dx * dx + dy * dy <= 4 ? kYellow : kBrown;
  });
  add([](int x, int y) -> std::uint8_t {  // tartan
    // The crossings must be tested first, as the next test would also match them and make them
    // red.
    if (x % 16 < 3 && y % 16 < 3) return kWhite;
    if (x % 16 < 3 || y % 16 < 3) return kRed;
    return (x % 4 == 0 || y % 4 == 0) ? kBlack : kGreen;
  });
  add([](int x, int y) -> std::uint8_t {  // diamonds
    // Folds each 16-pixel cell about its middle, giving the distance to the nearer edge: 3 and 12
    // both give 3. Sums of 7 or more form the diamond.
    const int dx = x % 16 < 8 ? x % 16 : 15 - x % 16;
    const int dy = y % 16 < 8 ? y % 16 : 15 - y % 16;
    return dx + dy >= 7 ? kMagenta : kLightMagenta;
  });
  add([](int x, int y) -> std::uint8_t {  // weave
    const bool across = (x / 8 + y / 8) % 2 == 0;
    return across ? (y % 8 == 0 ? kDarkGrey : kLightGrey) : (x % 8 == 0 ? kDarkGrey : kWhite);
  });
  add([](int x, int y) -> std::uint8_t {  // rings
    const int dx = x - 16;
    const int dy = y - 16;
    // The bands are equal in squared distance, so the rings grow thinner outwards: they end at
    // radii of about 4.9, 6.9 and 8.5.
    return (dx * dx + dy * dy) / 24 % 2 == 0 ? kBlue : kCyan;
  });
  add([](int x, int y) -> std::uint8_t {  // night sky
    // The product is unsigned so that it wraps by definition; its top byte, 0 to 255, scatters the
    // stars. No random source is used, so each run draws the same sky.
    const unsigned hash = static_cast<unsigned>(x * 73 + y * 151) * 2654435761u >> 24;
    return hash < 6 ? kWhite : (hash < 10 ? kLightGrey : kBlack);
  });
  add([](int x, int y) -> std::uint8_t { return (x % 16 < 8) == (y % 16 < 8) ? kBrown : kYellow; });  // parquet
  add([](int x, int y) -> std::uint8_t {  // herringbone
    // Every second group of four columns slants the other way. Columns 3 and 4 both give 3 + y, so
    // the slants meet without a step.
    const int band = (x / 4) % 2 == 0 ? (x % 4 + y) % 8 : (3 - x % 4 + y) % 8;
    return band < 4 ? kDarkGrey : kBlack;
  });
  return tiles;
}

// The picture with each pixel made a square of `factor` pixels: the icon's
// 16-colour pixels stay sharp at every size (smoothing would blur them into
// colours it does not have).
int Write(const std::string& directory, const std::string& name, const Picture& picture, int factor = 1) {
  const int size = 32 * factor;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  // Integer division maps each block of output pixels to one source pixel: with factor 2, (5, 3)
  // reads (2, 1), index 34. The factor must be at least 1.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels[static_cast<std::size_t>(y * size + x)] =
          picture.pixels[static_cast<std::size_t>((y / factor) * 32 + x / factor)];
  const std::string path = directory + "/" + name + ".png";
  const std::string reason = kestran::menu::WriteIndexedPng(path, size, size, pixels);
  // An empty reason means success. The result is 0 or 1 so that callers can add it to their count
  // of failures.
  if (reason.empty()) return 0;
  std::fprintf(stderr, "draw_pictures: %s\n", reason.c_str());
  return 1;
}

// The sizes of the desktop entry's icon, each a whole multiple of 32.
constexpr int kEntryIconSizes[] = {32, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage ends with 2, which keeps it apart from the 1 returned when a picture could not be
  // written.
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: draw_pictures DIRECTORY [ICON_DIRECTORY]\n");
    return 2;
  }
  const std::string directory = argv[1];
  const std::vector<std::pair<std::string, Picture>> icons = {
      {"folder-yellow", Folder(kYellow)},   {"folder-cyan", Folder(kLightCyan)},  {"folder-red", Folder(kLightRed)},
      {"document-blue", Document(kBlue)},   {"document-red", Document(kRed)},     {"document-green", Document(kGreen)},
      {"terminal", Terminal(kLightGreen)},  {"terminal-amber", Terminal(kYellow)}, {"calculator", Calculator()},
      {"globe", Globe()},                   {"chip-green", Chip(kGreen)},         {"chip-magenta", Chip(kMagenta)},
      {"clock", Clock(kBlue)},              {"clock-red", Clock(kRed)},           {"person", Person(kBlue)},
      {"people", Person(kGreen)},           {"padlock", Padlock()},               {"disk", Disk(kBlue)},
      {"disk-grey", Disk(kDarkGrey)},       {"gear", Gear(kLightGrey)},           {"gear-yellow", Gear(kYellow)},
      {"dice", Dice()},                     {"numbers", Numbers(kLightBlue)},     {"arrow-back", Arrow(kLightGreen)},
      {"speech", Speech(kWhite)},           {"speech-yellow", Speech(kYellow)},
      {"calendar-winter", CalendarPage(kLightBlue)}, {"calendar-spring", CalendarPage(kLightGreen)},
      {"calendar-summer", CalendarPage(kYellow)},    {"calendar-autumn", CalendarPage(kBrown)},
      {"kestran", FromPixels(kestran::common::EmblemPixels())},
  };
  int failures = 0;
  // A failed picture is counted and the rest are still written, so one run reports every failure.
  for (const auto& [name, picture] : icons) failures += Write(directory, name, picture);
  const std::vector<Picture> tiles = Tiles();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    char name[32];
    // Counts from 1 with two digits, tile-01 onwards, so the names sort in drawing order.
    std::snprintf(name, sizeof name, "tile-%02zu", i + 1);
    failures += Write(directory, name, tiles[i]);
  }
  if (argc == 3)
    for (const int size : kEntryIconSizes) {
      const std::string folder = std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
      std::error_code error;
      // Folders that already exist are no error. This form does not throw, so the run goes on to
      // Write, whose result is what counts.
      std::filesystem::create_directories(folder, error);
      failures += Write(folder, "kestran", FromPixels(kestran::common::EmblemPixels()), size / 32);
    }
  return failures == 0 ? 0 : 1;
}
