#pragma once
// The shared types of the shell: key codes, slot ids, hot spots, stored images,
// icon records, colours, line styles, put modes, usage codes and display types.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kestran {

// Truth values are 16-bit: -1 true, 0 false.
using Truth = std::int16_t;
inline constexpr Truth kTrue = -1;
inline constexpr Truth kFalse = 0;
inline constexpr Truth ToTruth(bool value) { return value ? kTrue : kFalse; }

// A key with a non-zero character code gives that code; a key whose character
// code is 0 gives minus its scan code; 0 means no key.
using KeyCode = std::int16_t;
namespace keys {
inline constexpr KeyCode kNone = 0;
inline constexpr KeyCode kBackspace = 8;
inline constexpr KeyCode kTab = 9;
inline constexpr KeyCode kEnter = 13;
inline constexpr KeyCode kEsc = 27;
inline constexpr KeyCode kSpace = 32;
inline constexpr KeyCode kAltW = -17;
inline constexpr KeyCode kAltR = -19;
inline constexpr KeyCode kAltS = -31;
inline constexpr KeyCode kAltF = -33;
inline constexpr KeyCode kAltC = -46;
inline constexpr KeyCode kAltN = -49;
inline constexpr KeyCode kF1 = -59;
inline constexpr KeyCode kHome = -71;
inline constexpr KeyCode kUp = -72;
inline constexpr KeyCode kPgUp = -73;
inline constexpr KeyCode kLeft = -75;
inline constexpr KeyCode kRight = -77;
inline constexpr KeyCode kEnd = -79;
inline constexpr KeyCode kDown = -80;
inline constexpr KeyCode kPgDn = -81;
}  // namespace keys

// 0 nothing, 1 menu button, 2 previous page, 3 next page, 4..59 icon slots.
using SlotId = std::int16_t;
inline constexpr SlotId kNoSlot = 0;
inline constexpr SlotId kMenuButton = 1;
inline constexpr SlotId kPreviousPage = 2;
inline constexpr SlotId kNextPage = 3;
inline constexpr SlotId kFirstSlot = 4;
inline constexpr SlotId kLastSlotId = 59;
inline constexpr int kSlotsPerPage = 56;

// top <= y <= bottom and left <= x <= right hits; a negative id reports the entry number.
struct HotSpot {
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
  std::int16_t id = 0;
};
inline constexpr int kHotSpotCapacity = 59;

// A 32x32 16-colour image in the screen's planar stored-image layout:
// width and height as little-endian words, then 32 rows of four 4-byte plane rows.
struct TileImage {
  static constexpr int kSize = 516;
  static constexpr int kSide = 32;
  static constexpr int kRowBytes = 16;
  static constexpr int kPlaneRowBytes = 4;
  std::array<std::uint8_t, kSize> bytes{};

  std::uint16_t Width() const { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }
  std::uint16_t Height() const { return static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8)); }
  // The four plane rows of pixel row `row` start here (plane 0 first).
  const std::uint8_t* Row(int row) const { return bytes.data() + 4 + kRowBytes * row; }
  std::uint8_t* Row(int row) { return bytes.data() + 4 + kRowBytes * row; }
};
static_assert(sizeof(TileImage) == TileImage::kSize);

// The 555-byte record of the icon menu file and the wallpaper file.
struct IconRecord {
  static constexpr int kSize = 555;
  TileImage image;
  std::array<char, 20> label{};
  std::array<char, 15> target{};
  std::array<char, 4> password{};
};
static_assert(sizeof(IconRecord) == IconRecord::kSize);
static_assert(offsetof(IconRecord, image) == 0);
static_assert(offsetof(IconRecord, label) == 516);
static_assert(offsetof(IconRecord, target) == 536);
static_assert(offsetof(IconRecord, password) == 551);

// The sixteen named colours, set once at start-up in this order.
struct ColourMap {
  std::int32_t Black = 0;
  std::int32_t DarkGrey = 0;
  std::int32_t LightGrey = 0;
  std::int32_t Red = 0;
  std::int32_t LightRed = 0;
  std::int32_t Brown = 0;
  std::int32_t Yellow = 0;
  std::int32_t LightGreen = 0;
  std::int32_t Green = 0;
  std::int32_t Cyan = 0;
  std::int32_t LightCyan = 0;
  std::int32_t LightBlue = 0;
  std::int32_t Blue = 0;
  std::int32_t Magenta = 0;
  std::int32_t LightMagenta = 0;
  std::int32_t White = 0;
};

// Palette numbers of the default 16-colour palette: the one way the shell's code
// names a colour. ColourMap above is the record start-up fills with these values.
namespace colour {
inline constexpr std::int16_t kBlack = 0;
inline constexpr std::int16_t kBlue = 1;
inline constexpr std::int16_t kGreen = 2;
inline constexpr std::int16_t kCyan = 3;
inline constexpr std::int16_t kRed = 4;
inline constexpr std::int16_t kMagenta = 5;
inline constexpr std::int16_t kBrown = 6;
inline constexpr std::int16_t kLightGrey = 7;
inline constexpr std::int16_t kDarkGrey = 8;
inline constexpr std::int16_t kLightBlue = 9;
inline constexpr std::int16_t kLightGreen = 10;
inline constexpr std::int16_t kLightCyan = 11;
inline constexpr std::int16_t kLightRed = 12;
inline constexpr std::int16_t kLightMagenta = 13;
inline constexpr std::int16_t kYellow = 14;
inline constexpr std::int16_t kWhite = 15;
}  // namespace colour

// A 16-bit line pattern: the k-th pixel drawn uses bit 15 - (k mod 16).
using LineStyle = std::uint16_t;
inline constexpr LineStyle kSolidLine = 0xFFFF;

enum class PutMode { Replace, Xor };

// The argument of ShowUsageAndExit; codes other than these print nothing.
enum class UsageCode : std::int16_t {
  EmptyCommandLine = 1,
  InvalidIconFile = 4,
  InvalidWallpaperFile = 5,
  MenuFileNotFound = 6,
};

// The adapter code that DetectDisplay reports.
enum class DisplayType : std::int16_t {
  Unknown = 0,  // not detected yet
  Mda = 1,
  Hercules = 2,
  Cga = 3,
  EgaMonochrome = 4,
  EgaColour = 5,
  VgaMonochrome = 6,
  VgaColour = 7,
  McgaMonochrome = 8,
  McgaColour = 9,
  EgaStandardColour = 10,
  VgaMonochromeOnColourPort = 11,
};

enum class ScreenMode { Text, Graphics };

}  // namespace kestran
