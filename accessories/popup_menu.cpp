/*
 * Draws a framed menu and turns key presses and clicks into one item number. Both kinds of input
 * meet in one loop: a click is first rewritten as Enter or Esc, so a single switch decides. Text,
 * rows, highlight and hot spots all go by the same item numbers, counted from 1. While the loop
 * runs, the shared hot spot table holds the menu's rectangles, and both ways out call
 * ResetHotSpots.
 */
#include "accessories/popup_menu.h"

#include <string>
#include <string_view>

#include "accessories/accessory.h"
#include "desktop/desktop_drawing.h"
#include "platform/fast_print.h"
#include "platform/mouse.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

// Code page 437 box characters.
constexpr char kTopLeft = '\xDA';
constexpr char kHorizontal = '\xC4';
constexpr char kTopRight = '\xBF';
constexpr char kVertical = '\xB3';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kFullBlock = '\xDB';

constexpr std::size_t kItemLength = 15;
// The ten items, 15 characters each; a separator starts with a horizontal line.
constexpr std::string_view kPopupMenuText =
    " Calendar      "
    " Calculator    "
    " Screen Saver  "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    " New Wallpaper "
    " Show Paper    "
    " Fixed Paper   "
    " Random Paper  "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    " EXIT          ";
// ItemText cuts by position alone, so a label one character short would shift each later item;
// this check stops such a build.
static_assert(kPopupMenuText.size() == 150);
constexpr auto kItemCount = static_cast<std::int16_t>(kPopupMenuText.size() / kItemLength);

constexpr std::int16_t kBoxColumn = 1;
constexpr std::int16_t kBoxTopRow = 2;
constexpr std::int16_t kFrameAttribute = 0x70;      // black on light grey
constexpr std::int16_t kHighlightAttribute = 0x07;  // light grey on black
constexpr std::int16_t kShadowAttribute = 0x00;

// Items count from 1, so item 4 starts at offset 45. Item 11 would give an empty view, on which
// the front() in IsSeparator is not allowed.
std::string_view ItemText(std::int16_t item) {
  return kPopupMenuText.substr(static_cast<std::size_t>(item - 1) * kItemLength, kItemLength);
}

bool IsSeparator(std::int16_t item) { return ItemText(item).front() == kHorizontal; }

std::int16_t ItemRow(std::int16_t item) { return static_cast<std::int16_t>(item + kBoxTopRow); }

// Repaints only the 15 text cells, so moving the highlight leaves the frame alone.
void DrawItem(ShellState& state, std::int16_t item, std::int16_t attribute) {
  FastPrint(state, ItemText(item), ItemRow(item), kBoxColumn + 1, attribute);
}

void DrawMenuBox(ShellState& state) {
  const std::string edge(kItemLength, kHorizontal);
  FastPrint(state, kTopLeft + edge + kTopRight, kBoxTopRow, kBoxColumn, kFrameAttribute);
  for (std::int16_t item = 1; item <= kItemCount; ++item) {
    FastPrint(state, kVertical + std::string(ItemText(item)) + kVertical, ItemRow(item), kBoxColumn,
              kFrameAttribute);
  }
  // 2 + 10 + 1 = 13: the items fill rows 3 to 12 and the shadow goes on row 14.
  const auto bottomRow = static_cast<std::int16_t>(kBoxTopRow + kItemCount + 1);
  FastPrint(state, kBottomLeft + edge + kBottomRight, bottomRow, kBoxColumn, kFrameAttribute);
  // The shadow lies one row below and two columns right of the box.
  FastPrint(state, std::string(kItemLength + 2, kFullBlock), static_cast<std::int16_t>(bottomRow + 1),
            kBoxColumn + 2, kShadowAttribute);
  for (std::int16_t row = kBoxTopRow + 1; row <= bottomRow; ++row) {
    FastPrint(state, std::string(2, kFullBlock), row, kBoxColumn + 17, kShadowAttribute);
  }
}

// Each item's hot spot is exactly its 15 text cells; the separators have theirs too.
void SetItemHotSpots(ShellState& state) {
  for (std::int16_t item = 1; item <= kItemCount; ++item) {
    HotSpot& spot = state.hotSpotTable[static_cast<std::size_t>(item - 1)];
    // Hot spots are in pixels, with text cells 8 wide and 16 high: item 1 on row 3 covers 32 to 47
    // down, and columns 2 to 16 cover 8 to 127 across. The numbers are written out, so they must
    // change along with kBoxTopRow and kBoxColumn.
    spot.top = static_cast<std::int16_t>(32 + 16 * (item - 1));
    spot.left = 8;
    spot.bottom = static_cast<std::int16_t>(47 + 16 * (item - 1));
    spot.right = 127;
    spot.id = item;
  }
  state.hotSpotCount = kItemCount;
}

}  // namespace

PopupItem RunPopupMenu(ShellState& state) {
  // The press that opened the menu is never taken as a choice.
  WaitMouseRelease(state);
  MouseHide(state);
  DrawMenuBox(state);
  SetItemHotSpots(state);
  std::int16_t current = 1;

  for (;;) {
    DrawItem(state, current, kHighlightAttribute);
    WaitForAccessoryInput(state);
    MouseHide(state);
    DrawItem(state, current, kFrameAttribute);

    if (state.clickButton != 0) {
      WaitMouseRelease(state);
      // A click on an item acts as moving there and pressing Enter; a click anywhere else closes
      // the menu.
      if (state.slotId >= 1 && state.slotId <= kItemCount) {
        current = state.slotId;
        state.keyCode = keys::kEnter;
      } else {
        state.keyCode = keys::kEsc;
      }
    }

    switch (state.keyCode) {
      case keys::kEnter:
        if (IsSeparator(current)) {
          // Only a click can land here: the highlight goes to the item below.
          current = static_cast<std::int16_t>(current + 1);
          MouseShow(state);
          break;
        }
        // The chosen item stays marked while its command works.
        DrawItem(state, current, kHighlightAttribute);
        MouseShow(state);
        ResetHotSpots(state);
        // The cast is valid because separators 4 and 9 were turned away above and the other
        // numbers are enumerators.
        return static_cast<PopupItem>(current);
      case keys::kEsc:
        ResetHotSpots(state);
        state.keyCode = 0;
        state.slotId = kNoSlot;
        return PopupItem::None;
      case keys::kUp:
        // The ends do not wrap. From 5, Up meets separator 4 and goes on to 3; the second step
        // needs no range check, as no separator is first, last or beside another.
        if (current > 1) {
          current = static_cast<std::int16_t>(current - 1);
          if (IsSeparator(current)) current = static_cast<std::int16_t>(current - 1);
        }
        break;
      case keys::kDown:
        if (current < kItemCount) {
          current = static_cast<std::int16_t>(current + 1);
          if (IsSeparator(current)) current = static_cast<std::int16_t>(current + 1);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace kestran
