#include "desktop/desktop_drawing.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "desktop/desktop_layout.h"
#include "desktop/dos_files.h"
#include "desktop/menu_file.h"
#include "desktop/wallpaper.h"
#include "platform/clock_text.h"
#include "platform/graphics.h"
#include "platform/mouse.h"
#include "platform/rom_text.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::int16_t kTextStep = 8;
constexpr std::int16_t kSlotSide = 32;
constexpr int kSlotColumns = 8;
constexpr std::int16_t kLabelHalf = 10;

// The title's centre: a title of length L starts at 312 - (L / 2) * 8.
constexpr int kTitleCentre = 312;
constexpr std::string_view kTitlePrefix = "K e s t r a n - ";

void WriteText(ShellState& state, std::string_view text, int x, int y, std::int16_t colour) {
  auto at = static_cast<std::int16_t>(x);
  DrawRomText(state, text, at, static_cast<std::int16_t>(y), colour, kTextStep);
}

HotSpot Spot(int top, int left, int bottom, int right, int id) {
  return {static_cast<std::int16_t>(top), static_cast<std::int16_t>(left), static_cast<std::int16_t>(bottom),
          static_cast<std::int16_t>(right), static_cast<std::int16_t>(id)};
}

// One line of a label, centred on the slot: an odd length sits 4 pixels
// right of the centre. The box reaches one pixel past the text on the right;
// box and text are drawn together (the same pixels as the box, then the text).
void DrawLabelLine(ShellState& state, std::string_view line, int left, int y, std::int16_t textColour,
                   std::int16_t boxColour) {
  // The line without its trailing blanks and NULs (TrimRight), taken in place.
  std::size_t length = line.size();
  while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\0')) --length;
  const std::string_view text = line.substr(0, length);
  const int n = static_cast<int>(text.size());
  if (n == 0) return;
  const int x = left + kSlotSide / 2 - n / 2 * kTextStep;
  DrawRomTextOnBox(state, text, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), textColour, boxColour);
}

void DrawPageIndicator(ShellState& state) {
  FillBox(state, layout::kPageIndicatorLeft, layout::kStatusBarTop, layout::kScreenRight, layout::kStatusBarBottom,
          colour::kBlue);
  // " 3 of 12", put together in place.
  std::array<char, 24> text;
  char* const end = text.data() + text.size();
  char* at = text.data();
  *at++ = ' ';
  at = std::to_chars(at, end, state.page.currentPage).ptr;
  for (const char character : std::string_view(" of ")) *at++ = character;
  at = std::to_chars(at, end, state.page.pageCount).ptr;
  WriteText(state, std::string_view(text.data(), static_cast<std::size_t>(at - text.data())),
            layout::kPageIndicatorLeft, layout::kStatusTextY, colour::kWhite);
}

// Draws the icon in recordBuffer into its slot: picture, frame and label.
void DrawIcon(ShellState& state, SlotId slot) {
  LoadSlot(state, slot);
  const std::int16_t left = SlotLeft(slot);
  const std::int16_t top = SlotTop(slot);
  PutImage(state, left, top, state.iconImage, PutMode::Replace);
  DrawBox(state, static_cast<std::int16_t>(left - 1), static_cast<std::int16_t>(top - 1),
          static_cast<std::int16_t>(left + kSlotSide), static_cast<std::int16_t>(top + kSlotSide), colour::kBlack);
  DrawIconLabel(state, slot, colour::kWhite, colour::kBlack);
}

}  // namespace

std::int16_t SlotLeft(SlotId slot) {
  return static_cast<std::int16_t>(24 + 80 * ((slot - kFirstSlot) % kSlotColumns));
}

std::int16_t SlotTop(SlotId slot) {
  return static_cast<std::int16_t>(28 + 64 * ((slot - kFirstSlot) / kSlotColumns));
}

void ResetHotSpots(ShellState& state) {
  // The buttons' spots reach one row below the drawn buttons, the menu
  // button's also one column to their right.
  constexpr int kSpotBottom = layout::kTitleBarBottom + 1;
  state.hotSpotTable[0] = Spot(0, 0, kSpotBottom, layout::kMenuButtonRight + 1, kMenuButton);
  state.hotSpotTable[1] = Spot(0, layout::kPreviousPageLeft, kSpotBottom, layout::kPreviousPageRight, kPreviousPage);
  state.hotSpotTable[2] = Spot(0, layout::kNextPageLeft, kSpotBottom, layout::kNextPageRight, kNextPage);
  for (SlotId slot = kFirstSlot; slot <= kLastSlotId; ++slot) {
    const int left = SlotLeft(slot);
    const int top = SlotTop(slot);
    state.hotSpotTable[static_cast<std::size_t>(slot - 1)] =
        Spot(top, left, top + kSlotSide - 1, left + kSlotSide - 1, slot);
  }
  state.hotSpotCount = kHotSpotCapacity;
}

void DrawFrame(ShellState& state) {
  using namespace layout;
  FillBox(state, kMenuButtonRight + 2, 0, kPreviousPageLeft - 2, kTitleBarBottom, colour::kBlue);
  FillBox(state, 0, kStatusBarTop, kScreenRight, kStatusBarBottom, colour::kBlue);
  FillBox(state, 0, 0, kMenuButtonRight, kTitleBarBottom, colour::kLightGrey);
  DrawBox(state, 2, 6, 12, 9, colour::kDarkGrey);  // the menu button's bar
  FillBox(state, kNextPageLeft, 0, kNextPageRight, kTitleBarBottom, colour::kLightGrey);
  FillBox(state, kPreviousPageLeft, 0, kPreviousPageRight, kTitleBarBottom, colour::kLightGrey);
  DrawLine(state, 0, kTitleBarBottom, kScreenRight, kTitleBarBottom, colour::kBlack, kSolidLine);
  WriteText(state, ">>", kNextPageTextX, kTitleTextY, colour::kBlack);
  WriteText(state, "<<", kPreviousPageTextX, kTitleTextY, colour::kBlack);

  // Nothing clips the title: a long path runs over the buttons and off the screen.
  const std::string title = std::string(kTitlePrefix) + state.menuPath;
  const int length = static_cast<int>(title.size());
  WriteText(state, title, kTitleCentre - length / 2 * kTextStep, kTitleTextY, colour::kWhite);

  WriteText(state, StatusClockText(state), kClockLeft, kStatusTextY, colour::kWhite);
  WriteText(state, state.dateLine, kDateLeft, kStatusTextY, colour::kWhite);
  MouseShow(state);
}

namespace {
void ForgetSlot(ShellState& state, SlotId slot) {
  const auto index = static_cast<std::size_t>(slot - kFirstSlot);
  state.page.slotLabels[index].fill(' ');
  state.page.slotTargets[index].fill(' ');
  state.page.slotPasswords[index].fill(' ');
}
}  // namespace

void DrawPage(ShellState& state) {
  MouseHide(state);
  // The wallpaper covers the previous page's icons and whatever an accessory
  // left; without one the desktop area is cleared to black for the same end.
  if (state.wallpaperCount > 0) {
    LayWallpaper(state);
  } else {
    FillBox(state, 0, layout::kDesktopTop, layout::kScreenRight, layout::kDesktopBottom, colour::kBlack);
  }
  state.page.selectedSlot = kFirstSlot;
  state.page.lastSlot = kNoSlot;

  if (state.page.iconCount > 0) {
    // Read access is enough, so a read-only menu shows its icons.
    std::int16_t handle = -1;
    FileOpen(state, state.menuPath, handle, FileAccess::Read);
    // A file that did not open fails every read, so every slot shows the error.
    std::uint32_t record = RecordOfSlot(state.page.currentPage, kFirstSlot);
    const auto iconCount = static_cast<std::uint32_t>(state.page.iconCount);
    for (SlotId slot = kFirstSlot; slot <= kLastSlotId; ++slot, ++record) {
      if (record > iconCount) continue;
      if (ReadIconRecord(state, handle, record) == kFalse) {
        ShowFileError(state);
        // The slot's entries would still describe an earlier page's icon, which
        // Enter on a highlighted slot 4 could then run: an unreadable icon has
        // no label, target or password.
        ForgetSlot(state, slot);
        continue;
      }
      state.page.lastSlot = slot;
      DrawIcon(state, slot);
    }
    FileClose(state, handle);
  }

  DrawPageIndicator(state);
  state.page.selectedSlot = kFirstSlot;
  // A page without icons has no slot 4 to highlight: its table entry would
  // still hold a label of an earlier page.
  if (state.page.lastSlot != 0) DrawIconLabel(state, kFirstSlot, colour::kBlack, colour::kWhite);
  MouseShow(state);
}

void DrawIconLabel(ShellState& state, SlotId slot, std::int16_t textColour, std::int16_t boxColour) {
  if (slot < kFirstSlot || slot > kLastSlotId) return;
  const HotSpot& spot = state.hotSpotTable[static_cast<std::size_t>(slot - 1)];
  const std::string_view label(state.page.slotLabels[static_cast<std::size_t>(slot - kFirstSlot)].data(),
                               static_cast<std::size_t>(2 * kLabelHalf));
  DrawLabelLine(state, label.substr(0, kLabelHalf), spot.left, spot.bottom + 3, textColour, boxColour);
  DrawLabelLine(state, label.substr(kLabelHalf), spot.left, spot.bottom + 12, textColour, boxColour);
}

}  // namespace kestran
