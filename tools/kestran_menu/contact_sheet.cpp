/*
 * Draws the icons of a menu file as pages one under another and encodes them as an indexed PNG.
 * Sheet holds one palette index for each pixel, and its drawing methods all end in Set, which
 * drops what falls outside. EncodeContactSheet fixes the height from the number of pages, then
 * draws each page's heading and its tiles with frames and labels, and encodes the pixels last.
 * Later drawing covers earlier, so the order of the calls matters.
 */
#include "tools/kestran_menu/contact_sheet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fonts/fonts.h"
#include "state/types.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/kestran_menu/record_text.h"
#include "tools/kestran_menu/tile_picture.h"

namespace kestran::menu {

namespace {

constexpr int kWidth = 640;
constexpr int kHeading = 16;        // a blue bar naming the page
constexpr int kDesktopHeight = 448;  // the desktop area of the screen
constexpr int kPageHeight = kHeading + kDesktopHeight;

class Sheet {
 public:
  explicit Sheet(int height) : height_(height), pixels_(static_cast<std::size_t>(kWidth * height), colour::kDarkGrey) {}

  void Set(int x, int y, std::uint8_t colour) {
    // Callers rely on this clipping: a long heading is cut at the right edge, and a ten-character
    // label in the last column reaches x = 640, one past the end.
    if (x >= 0 && x < kWidth && y >= 0 && y < height_) pixels_[static_cast<std::size_t>(y * kWidth + x)] = colour;
  }
  void Fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Set(x, y, colour);
  }
  void Box(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    Fill(x1, y1, x2, y1, colour);
    Fill(x1, y2, x2, y2, colour);
    Fill(x1, y1, x1, y2, colour);
    Fill(x2, y1, x2, y2, colour);
  }
  // The desktop's 8x8 text: font column m at x + 1 + m; codes 128..255 draw nothing.
  void RomText(std::string_view text, int x, int y, std::uint8_t colour) {
    for (const char character : text) {
      // char may be signed, and a code from 128 up would then index before the font's start.
      const auto code = static_cast<unsigned char>(character);
      // A code the font lacks draws nothing but still moves x on by a cell, so the text after it
      // keeps its place.
      for (int j = 0; code < 128 && j < 8; ++j) {
        const std::uint8_t bits = fonts::kRomFont8x8[code * 8 + j];
        for (int m = 0; m < 8; ++m)
          if ((bits >> (7 - m) & 1) != 0) Set(x + 1 + m, y + j, colour);
      }
      x += 8;
    }
  }
  // 8x16 cells of code page 437, opaque.
  void CellText(std::string_view text, int x, int y, std::uint8_t ink, std::uint8_t paper) {
    for (const char character : text) {
      const auto code = static_cast<unsigned char>(character);
      for (int j = 0; j < fonts::kCellFontHeight; ++j) {
        const std::uint8_t bits = fonts::kCellFont8x16[code * fonts::kCellFontHeight + j];
        for (int m = 0; m < 8; ++m) Set(x + m, y + j, (bits >> (7 - m) & 1) != 0 ? ink : paper);
      }
      x += 8;
    }
  }
  void Tile(const TileImage& image, int left, int top) {
    const TilePixels pixels = DecodeTile(image);
    for (int y = 0; y < TileImage::kSide; ++y)
      for (int x = 0; x < TileImage::kSide; ++x) Set(left + x, top + y, pixels[static_cast<std::size_t>(y * 32 + x)]);
  }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  int Height() const { return height_; }

 private:
  int height_;
  std::vector<std::uint8_t> pixels_;
};

void Label(Sheet& sheet, std::string_view line, int left, int y) {
  const auto n = static_cast<int>(line.size());
  if (n == 0) return;
  // Centres the text on the 32-pixel tile, in whole cells: 5 characters start at left, 10 at left
  // - 24. The bar is one column wider than the text, because RomText draws from x + 1.
  const int x = left + 16 - (n / 2) * 8;
  sheet.Fill(x, y - 1, x + 8 * n, y + 8, colour::kBlack);
  sheet.RomText(line, x, y, colour::kWhite);
}

}  // namespace

std::string EncodeContactSheet(const MenuFile& file, const std::string& title, std::string& png) {
  const std::size_t count = file.records.size();
  const std::size_t pageCount = std::max<std::size_t>(1, (count + 55) / 56);
  // The sheet stops at kMostSheetPages, while the heading goes on naming the full pageCount. An
  // empty menu gets one page with just its heading.
  const std::size_t pages = std::min(pageCount, kMostSheetPages);
  Sheet sheet(static_cast<int>(pages) * kPageHeight);
  for (std::size_t page = 0; page < pages; ++page) {
    const int top = static_cast<int>(page) * kPageHeight;
    sheet.Fill(0, top, kWidth - 1, top + kHeading - 1, colour::kBlue);
    const std::string heading = title + "  page " + std::to_string(page + 1) + " of " + std::to_string(pageCount);
    sheet.CellText(heading, 8, top, colour::kWhite, colour::kBlue);
    for (std::size_t slot = 0; slot < 56; ++slot) {
      const std::size_t r = page * 56 + slot;
      if (r >= count) break;
      const IconRecord& record = file.records[r];
      // The desktop's slot positions, shifted so that its area starts below the heading.
      const int left = 24 + 80 * static_cast<int>(slot % 8);
      // Eight slots to a row, 80 pixels apart, with rows 64 apart: slot 9 is column 1 of row 1, so
      // left is 104 and slotTop is top + 92.
      const int slotTop = top + kHeading + 12 + 64 * static_cast<int>(slot / 8);
      sheet.Tile(record.image, left, slotTop);
      sheet.Box(left - 1, slotTop - 1, left + 32, slotTop + 32, colour::kBlack);
      const std::string_view label = FieldText(record.label);
      Label(sheet, TrimRight(label.substr(0, 10)), left, slotTop + 31 + 3);
      // substr throws if it starts past the end, so FieldText has to give at least ten characters.
      // A second line of blanks is trimmed to nothing, and Label then draws no bar.
      Label(sheet, TrimRight(label.substr(10)), left, slotTop + 31 + 12);
    }
  }
  return EncodeIndexedPng(kWidth, sheet.Height(), sheet.Pixels(), png);
}

}  // namespace kestran::menu
