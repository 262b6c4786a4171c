/*
 * Makes the PC's screen a row of 640 palette indices at a time and paints those rows, scaled, into
 * an SDL surface. WindowPicture remembers what it last showed and picks the rows and columns that
 * may differ now; MakePictureRow builds each such row from the machine, and a RowSink hands it on
 * to SurfacePainter. For an update the painter compares the new pixels with the surface and writes
 * just the run that differs, and AddChangedRow gathers the written runs into rectangles for the
 * caller. UseFormat has to come before any painting, and a whole Repaint before updates on a new
 * surface or layout.
 */
#include "hosts/sdl/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "pc/machine.h"
#include "pc/planar_rows.h"
#include "pc/screen_output.h"

namespace kestran::sdl {

namespace {
// The arrow: '#' black outline, '.' white inside, ' ' the screen shows through.
constexpr std::string_view kArrow[] = {
    "#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
    "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
    "#.# #..#   ", "##  #..#   ", "#    #..#  ", "     #..#  ", "      ##   ",
};
// DrawPointerRow indexes kArrow with any line below kPointerRows, so an arrow with fewer strings
// would be read past its end.
static_assert(std::size(kArrow) == kPointerRows);
constexpr std::uint8_t kOutline = 0;
constexpr std::uint8_t kInside = 15;

// Eight bytes as one word.
std::uint64_t Word(const std::uint8_t* at) {
  // The rows are plain byte pointers with no promised alignment, so the word is copied out, not
  // read through a cast pointer.
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}

// Whether 32 bytes of two rows differ from `at` on (four words at once).
constexpr std::size_t kBlock = 32;
// Both rows must have 32 readable bytes from `at` on; the callers test the size first. The four
// differences are or-ed together so that a block costs one branch.
bool BlockDiffers(const std::uint8_t* a, const std::uint8_t* b, std::size_t at) {
  return ((Word(a + at) ^ Word(b + at)) | (Word(a + at + 8) ^ Word(b + at + 8)) |
          (Word(a + at + 16) ^ Word(b + at + 16)) | (Word(a + at + 24) ^ Word(b + at + 24))) != 0;
}

// Where two runs of `size` bytes first differ, a block a step while they
// agree: `size` when they do not differ.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  // Narrows down in steps of 32 bytes, then 8, then single bytes. No step reads past `size`, so
  // runs of any length will do, zero included.
  std::size_t at = 0;
  while (at + kBlock <= size && !BlockDiffers(a, b, at)) at += kBlock;
  while (at + 8 <= size && Word(a + at) == Word(b + at)) at += 8;
  // With 8 bytes left here, the loop above stopped on two unequal words, so the XOR is not zero.
  // If its lowest set bit is bit 17, then 17 / 8 = 2 and the first differing byte is at + 2. A
  // big-endian machine finds the byte in the loop below instead.
  if constexpr (std::endian::native == std::endian::little) {
    // The first byte in memory is the lowest.
    if (at + 8 <= size) return at + static_cast<std::size_t>(std::countr_zero(Word(a + at) ^ Word(b + at)) / 8);
  }
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

// One past where two runs of `size` bytes last differ, from the right: 0
// when they do not differ.
std::size_t EndOfDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  // `end` is exclusive throughout: the bytes from `end` to `size` are known to be equal, and each
  // step looks at the bytes just below it.
  std::size_t end = size;
  while (end >= kBlock && !BlockDiffers(a, b, end - kBlock)) end -= kBlock;
  while (end >= 8 && Word(a + end - 8) == Word(b + end - 8)) end -= 8;
  // On a little-endian machine the last byte in memory is the word's highest, so leading zero bits
  // count equal bytes at the end. With 18 of them, 18 / 8 = 2 whole bytes agree and the result is
  // end - 2.
  if constexpr (std::endian::native == std::endian::little) {
    if (end >= 8) return end - static_cast<std::size_t>(std::countl_zero(Word(a + end - 8) ^ Word(b + end - 8)) / 8);
  }
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

// The window rows of picture row y (first..last - 1) and its window columns
// (x0..x1 - 1), clipped to the surface; false when none of it is inside.
struct WindowRun {
  int first = 0;
  int last = 0;
  int x0 = 0;
  int x1 = 0;
};
// y must be 0 to kPictureHeight - 1, as rows[y + 1] is read as well. The run is filled in even
// when the answer is false, but then it is empty and must not be painted.
bool WindowRunOf(int y, const PictureBlocks& blocks, const SDL_Surface* surface, WindowRun& run) {
  run.x0 = std::max(0, blocks.columns[0]);
  run.x1 = std::min(surface->w, blocks.columns[kPictureWidth]);
  run.first = std::max(0, blocks.rows[static_cast<std::size_t>(y)]);
  run.last = std::min(surface->h, blocks.rows[static_cast<std::size_t>(y) + 1]);
  return run.x0 < run.x1 && run.first < run.last;
}

// Changed picture rows closer than this are sent as one area.
constexpr int kRowGap = 8;

// The window columns of picture row y written: they join the last area when
// that ended less than kRowGap picture rows above, else they start one of their own.
void AddChangedRow(std::vector<SDL_Rect>& areas, int& lastRow, int y, const ColumnSpan& columns,
                   const PictureBlocks& blocks, const SDL_Surface* surface) {
  // Rows have to come with y ascending: the joined area's height is taken from this row's bottom
  // edge, so an earlier row would shrink it. A row with nothing written returns before lastRow is
  // set and so does not bridge a gap.
  WindowRun run;
  if (columns.left >= columns.right || !WindowRunOf(y, blocks, surface, run)) return;
  // lastRow means something only once an area exists, hence the test for empty first. After row
  // 100, row 108 still joins and row 109 starts a new area.
  if (!areas.empty() && y - lastRow <= kRowGap) {
    SDL_Rect& last = areas.back();
    // The joined area is the box around both runs. Columns 10..19 and 40..49 become 10..49, so it
    // may take in pixels that did not change.
    const int left = std::min(last.x, columns.left);
    const int right = std::max(last.x + last.w, columns.right);
    last.x = left;
    last.w = right - left;
    last.h = run.last - last.y;
  } else {
    areas.push_back({columns.left, run.first, columns.right - columns.left, run.last - run.first});
  }
  lastRow = y;
}

// One window row of `count` pixels from window column x0 on: each picture
// pixel over its block's columns, clipped at both ends; a pixel's bytes are
// the first kBytes of its 32-bit value as it lies in memory.
template <std::size_t kBytes>
void PaintScaledRow(const std::array<std::uint32_t, 16>& colours, const std::uint8_t* source, int x0, int count,
                    const PictureBlocks& blocks, std::uint8_t* out) {
  const int end = x0 + count;
  // x0 may fall inside a block, so the first block can be cut short on its left, and `end` cuts
  // the last one. A picture column whose block is empty, with equal starts for it and the next,
  // writes nothing and is stepped over.
  for (int sx = blocks.ColumnAt(x0), x = x0; x < end; ++sx) {
    const std::uint32_t colour = colours[source[sx] & 15];
    for (const int blockEnd = std::min(end, blocks.columns[static_cast<std::size_t>(sx) + 1]); x < blockEnd; ++x) {
      std::memcpy(out, &colour, kBytes);
      out += kBytes;
    }
  }
}

// The same for 32-bit pixels: the picture pixels through the palette's fastest
// way first, then each over its block; at scale 2 (a 1080p screen) two at one store.
void PaintScaledRow32(const PaletteTable& table, const std::uint8_t* source, int x0, int count,
                      const PictureBlocks& blocks, std::uint8_t* out) {
  // Left unset because just the first `pixels` entries are filled and read. Entry 0 is picture
  // column `first`, not column 0, so blocks.columns is indexed with first + sx below.
  std::array<std::uint32_t, kPictureWidth> picture;
  const int first = blocks.ColumnAt(x0);
  const int pixels = blocks.ColumnAt(x0 + count - 1) - first + 1;
  PaintPaletteRow(table, source + first, pixels, reinterpret_cast<std::uint8_t*>(picture.data()));
  const int end = x0 + count;
  int x = x0;
  std::size_t sx = 0;
  // The paired store needs x0 to be the left edge of a block; from an odd offset the loop below
  // paints the whole run. It also finishes an odd count: with 5 pixels, two stores cover four, and
  // sx is then at the block that gives the fifth.
  if (blocks.scale == 2 && (x0 - blocks.layout.left) % 2 == 0) {
    for (; x + 2 <= end; x += 2, ++sx, out += 8) {
      const std::uint32_t both[2] = {picture[sx], picture[sx]};
      std::memcpy(out, both, 8);
    }
  }
  for (; x < end; ++sx) {
    const int blockEnd = std::min(end, blocks.columns[static_cast<std::size_t>(first) + sx + 1]);
    for (; x < blockEnd; ++x, out += 4) std::memcpy(out, &picture[sx], 4);
  }
}
}  // namespace

// Both loops run to the size itself, so there is one entry more than there are blocks. Block x is
// columns[x] up to columns[x + 1] - 1, and that holds for the last block too.
PictureBlocks::PictureBlocks(const PictureLayout& fit) : layout(fit), scale(common::WholeScaleOf(fit)) {
  for (int x = 0; x <= kPictureWidth; ++x) columns[static_cast<std::size_t>(x)] = common::PictureColumnStart(fit, x);
  for (int y = 0; y <= kPictureHeight; ++y) rows[static_cast<std::size_t>(y)] = common::PictureRowStart(fit, y);
}

PicturePoint PicturePointOf(const PictureLayout& layout, double pixelsPerUnitX, double pixelsPerUnitY, int windowX,
                            int windowY) {
  // Rounding is down, not towards zero, so a point just left of or above the window stays
  // negative. At 1.5 pixels a unit, window x 3 gives 4.5 and so pixel 4, and -1 gives -2.
  const auto pixelX = static_cast<std::int64_t>(std::floor(windowX * pixelsPerUnitX));
  const auto pixelY = static_cast<std::int64_t>(std::floor(windowY * pixelsPerUnitY));
  return common::PicturePixelAt(layout, pixelX, pixelY);
}

// A pointer that is not shown comes back as the default spot at 0, 0. Two hidden pointers
// therefore compare equal however far the mouse went, and ChangedRows makes no rows for them.
PointerSpot PointerOf(const pc::Machine& machine) {
  const pc::MouseDriver& mouse = machine.Mouse();
  if (machine.VideoModeNumber() != pc::kGraphicsMode || !mouse.Attached() || !mouse.PointerVisible()) return {};
  return {true, mouse.X(), mouse.Y()};
}

void DrawPointerRow(std::uint8_t* row, int y, const PointerSpot& pointer) {
  const int line = y - pointer.y;
  if (!pointer.shown || line < 0 || line >= kPointerRows || y < 0 || y >= kPictureHeight) return;
  const std::string_view arrow = kArrow[line];
  for (std::size_t column = 0; column < arrow.size(); ++column) {
    const int x = pointer.x + static_cast<int>(column);
    if (x < 0 || x >= kPictureWidth || arrow[column] == ' ') continue;
    row[x] = arrow[column] == '#' ? kOutline : kInside;
  }
}

void MakePictureRow(const pc::Machine& machine, bool blinkVisible, const PointerSpot& pointer, int y,
                    std::uint8_t* row, ColumnSpan columns) {
  if (machine.VideoModeNumber() == pc::kGraphicsMode) {
    // The byte columns that hold the columns asked for.
    const int firstByte = std::max(columns.left, 0) / 8;
    // The left edge is rounded down and the right edge up to whole bytes of eight pixels. Columns
    // 13..20 (right = 21) give bytes 1 and 2, which fill columns 8..23 of the row.
    const int endByte = std::min((columns.right + 7) / 8, pc::Vga::kRowBytes);
    if (firstByte >= endByte) return;
    const pc::Vga& vga = machine.VgaAdapter();
    const int from = y * pc::Vga::kRowBytes + firstByte;
    pc::ExpandPlanarRow(vga.Plane(0) + from, vga.Plane(1) + from, vga.Plane(2) + from, vga.Plane(3) + from,
                        endByte - firstByte, row + firstByte * 8);
    // Comes after the planes, which would otherwise overwrite the arrow. As it is drawn anew with
    // each row made, the pointer survives when the program writes to the screen beneath it.
    DrawPointerRow(row, y, pointer);
    return;
  }
  // The text screen's rows in the middle of the 480.
  constexpr int kTop = (kPictureHeight - pc::kTextScreenHeight) / 2;
  // kTop is (480 - 400) / 2 = 40, so rows 0..39 and 440..479 are black. In text mode the whole row
  // is made and `columns` is not looked at.
  if (y < kTop || y >= kTop + pc::kTextScreenHeight) {
    std::memset(row, 0, kPictureWidth);
  } else {
    pc::RenderTextRow(machine, y - kTop, blinkVisible, row);
  }
}

// Colours, black and pixel size all belong to one format, so this has to be called again when the
// surface's format changes. Palette entries hold red in bits 16..23, green in 8..15 and blue in
// 0..7.
void SurfacePainter::UseFormat(const SDL_PixelFormat* format) {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t rgb = pc::kDefaultPalette[i];
    colours[i] = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8 & 0xFF),
                            static_cast<Uint8>(rgb & 0xFF));
  }
  table_ = PaletteTable(colours);
  black_ = SDL_MapRGB(format, 0, 0, 0);
  bytesPerPixel_ = format->BytesPerPixel;
}

void SurfacePainter::Clear(SDL_Surface* surface) const { SDL_FillRect(surface, nullptr, black_); }

// One set of blocks is kept, and the reference returned is to that set: asking for another layout
// changes what an earlier reference shows. PaintRow and RepaintRow ask too, so a caller that holds
// on to the blocks must keep to one layout.
const PictureBlocks& SurfacePainter::BlocksOf(const PictureLayout& layout) const {
  if (!(blocks_.layout == layout)) blocks_ = PictureBlocks(layout);
  return blocks_;
}

void SurfacePainter::ClearBars(const PictureLayout& layout, SDL_Surface* surface) const {
  const int right = layout.left + layout.width;
  const int bottom = layout.top + layout.height;
  // The top and bottom bars take the surface's full width and the side bars just the height
  // between, so no corner is filled twice. A 1280x960 picture at 320, 60 in 1920x1080 leaves two
  // bars of 1920x60 and two of 320x960.
  const SDL_Rect bars[] = {{0, 0, surface->w, layout.top},
                           {0, bottom, surface->w, surface->h - bottom},
                           {0, layout.top, layout.left, bottom - layout.top},
                           {right, layout.top, surface->w - right, bottom - layout.top}};
  for (const SDL_Rect& bar : bars) {
    // A picture that reaches past the surface gives a bar zero or negative size, and that bar is
    // left out.
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black_);
  }
}

void SurfacePainter::PaintPixels(const std::uint8_t* row, int x0, int x1, const PictureLayout& layout,
                                 std::uint8_t* out) const {
  PaintBlocks(row, x0, x1, BlocksOf(layout), out);
}

// Nothing is clipped here: x0..x1 - 1 must be a run of at least one column inside the picture's
// blocks, and `out` needs room for all its pixels. PaintRow and RepaintRow clip before they call.
void SurfacePainter::PaintBlocks(const std::uint8_t* row, int x0, int x1, const PictureBlocks& blocks,
                                 std::uint8_t* out) const {
  const int count = x1 - x0;
  if (bytesPerPixel_ == 4 && blocks.scale == 1) {
    // The usual window: one 32-bit pixel for each picture pixel.
    PaintPaletteRow(table_, row + (x0 - blocks.layout.left), count, out);
    return;
  }
  switch (bytesPerPixel_) {
    case 4: PaintScaledRow32(table_, row, x0, count, blocks, out); break;
    case 3: PaintScaledRow<3>(table_.colours, row, x0, count, blocks, out); break;
    case 2: PaintScaledRow<2>(table_.colours, row, x0, count, blocks, out); break;
    default: PaintScaledRow<1>(table_.colours, row, x0, count, blocks, out); break;
  }
}

void SurfacePainter::PaintRow(const std::uint8_t* row, int y, const PictureLayout& layout,
                              SDL_Surface* surface) const {
  WindowRun run;
  const PictureBlocks& blocks = BlocksOf(layout);
  if (!WindowRunOf(y, blocks, surface, run)) return;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const auto offset = static_cast<std::size_t>(run.x0) * static_cast<std::size_t>(bytesPerPixel_);
  std::uint8_t* first = pixels + static_cast<std::ptrdiff_t>(run.first) * surface->pitch + offset;
  // Scaling is done once, for the first visible window row, and the others are copies of it. This
  // leaves all window rows of a picture row alike, which RepaintRow counts on when it compares
  // with a single one.
  PaintBlocks(row, run.x0, run.x1, blocks, first);
  // The same row again for the rest of the picture row's height.
  const auto bytes = static_cast<std::size_t>(run.x1 - run.x0) * static_cast<std::size_t>(bytesPerPixel_);
  for (int wy = run.first + 1; wy < run.last; ++wy) {
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(wy) * surface->pitch + offset, first, bytes);
  }
}

ColumnSpan SurfacePainter::RepaintRow(const std::uint8_t* row, int y, ColumnSpan columns, const PictureLayout& layout,
                                      SDL_Surface* surface) {
  WindowRun run;
  const PictureBlocks& blocks = BlocksOf(layout);
  if (!WindowRunOf(y, blocks, surface, run)) return {};
  // Picture columns become window columns through the block starts, then narrow the run already
  // clipped to the surface. The clamp keeps the index within the table, whose last entry is
  // kPictureWidth.
  run.x0 = std::max(run.x0, blocks.columns[static_cast<std::size_t>(std::clamp(columns.left, 0, kPictureWidth))]);
  run.x1 = std::min(run.x1, blocks.columns[static_cast<std::size_t>(std::clamp(columns.right, 0, kPictureWidth))]);
  if (run.x0 >= run.x1) return {};
  const auto pixelBytes = static_cast<std::size_t>(bytesPerPixel_);
  const auto bytes = static_cast<std::size_t>(run.x1 - run.x0) * pixelBytes;
  // The buffer grows and never shrinks, so repeated updates soon stop allocating. Bytes beyond
  // this run may be left from an earlier row, hence the explicit length in what follows.
  if (scratch_.size() < bytes) scratch_.resize(bytes);
  PaintBlocks(row, run.x0, run.x1, blocks, scratch_.data());
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const std::size_t offset = static_cast<std::size_t>(run.x0) * pixelBytes;
  const std::uint8_t* shown = pixels + static_cast<std::ptrdiff_t>(run.first) * surface->pitch + offset;
  // Byte offsets are widened to whole pixels, the start down and the end up. With 4-byte pixels
  // and bytes 9..13 different, first is 9 / 4 = 2 and end is (14 + 3) / 4 = 4, so pixels 2 and 3
  // are written.
  const std::size_t first = FirstDifference(scratch_.data(), shown, bytes) / pixelBytes;
  if (first * pixelBytes == bytes) return {};
  const std::size_t end = (EndOfDifference(scratch_.data(), shown, bytes) + pixelBytes - 1) / pixelBytes;
  // The run goes into every window row of the block, although just the first was compared, so that
  // they stay alike for the next comparison.
  for (int wy = run.first; wy < run.last; ++wy) {
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(wy) * surface->pitch + offset + first * pixelBytes,
                scratch_.data() + first * pixelBytes, (end - first) * pixelBytes);
  }
  return {run.x0 + static_cast<int>(first), run.x0 + static_cast<int>(end)};
}

// Called after the rows are made, as ChangedRows still needs the old pointer, text and generation
// to compare with. Only the current mode's record is refreshed; the other may be stale, which does
// no harm because a change of mode leads to AllRows.
void WindowPicture::Seen(const pc::Machine& machine, bool blinkVisible) {
  graphics_ = machine.VideoModeNumber() == pc::kGraphicsMode;
  pointer_ = PointerOf(machine);
  if (graphics_) {
    seen_ = machine.VgaAdapter().Generation();
  } else {
    std::memcpy(text_.data(), machine.Memory() + pc::Linear(pc::kTextSegment, 0), text_.size());
    blink_ = blinkVisible;
  }
  shown_ = true;
}

void WindowPicture::AllRows(const pc::Machine& machine, bool blinkVisible, RowSink sink) {
  const PointerSpot pointer = PointerOf(machine);
  std::array<std::uint8_t, kPictureWidth> row;
  for (int y = 0; y < kPictureHeight; ++y) {
    MakePictureRow(machine, blinkVisible, pointer, y, row.data());
    sink(y, row.data(), {0, kPictureWidth});
  }
  Seen(machine, blinkVisible);
}

void WindowPicture::ChangedRows(const pc::Machine& machine, bool blinkVisible, RowSink sink) {
  const bool graphics = machine.VideoModeNumber() == pc::kGraphicsMode;
  if (!shown_ || graphics != graphics_) {
    AllRows(machine, blinkVisible, sink);
    return;
  }
  const PointerSpot pointer = PointerOf(machine);
  std::array<std::uint8_t, kPictureWidth> row;
  // The row buffer is shared by all rows and not cleared, so outside `columns` it may hold unset
  // or older indices. A sink must read no others.
  auto makeAgain = [&](int y, ColumnSpan columns) {
    MakePictureRow(machine, blinkVisible, pointer, y, row.data(), columns);
    sink(y, row.data(), columns);
  };
  if (!graphics) {
    // The text lines whose cells changed, or blink while the blink changed phase.
    const std::uint8_t* text = machine.Memory() + pc::Linear(pc::kTextSegment, 0);
    constexpr int kTop = (kPictureHeight - pc::kTextScreenHeight) / 2;
    for (int line = 0; line < 25; ++line) {
      // Starts as an empty span, left at the far right, so that the first changed cell sets both
      // edges. Cells 3 and 10 changed give columns 24..87; the unchanged cells between are made
      // again too.
      ColumnSpan columns{kPictureWidth, 0};
      for (int column = 0; column < 80; ++column) {
        const int at = (line * 80 + column) * 2;
        // A cell is a character byte and an attribute byte. Attribute bit 7 marks blinking, so a
        // change of phase touches those cells alone.
        const bool changed = text[at] != text_[static_cast<std::size_t>(at)] ||
                             text[at + 1] != text_[static_cast<std::size_t>(at + 1)] ||
                             (blinkVisible != blink_ && (text[at + 1] & 0x80) != 0);
        if (!changed) continue;
        columns = {std::min(columns.left, column * 8), column * 8 + 8};
      }
      if (columns.left >= columns.right) continue;
      for (int y = kTop + line * 16; y < kTop + line * 16 + 16; ++y) makeAgain(y, columns);
    }
    Seen(machine, blinkVisible);
    return;
  }
  // The rows and columns the VGA wrote since, and the pointer's where it was
  // and where it is.
  const pc::Vga& vga = machine.VgaAdapter();
  const pc::Vga::RowSpan written = vga.RowsChangedSince(seen_);
  // One span of bytes serves for all the written rows, so a row's own writes may cover less of it.
  // lastByte is inclusive: bytes 2..4 give columns 16..39.
  const ColumnSpan writtenColumns{written.firstByte * 8, (written.lastByte + 1) * 8};
  // Also true when the pointer appears or vanishes, since `shown` is part of the comparison.
  const bool moved = !(pointer == pointer_);
  auto pointerRows = [](const PointerSpot& at, int y) { return at.shown && y >= at.y && y < at.y + kPointerRows; };
  constexpr int kArrowWidth = static_cast<int>(kArrow[0].size());
  int top = written.first;
  int bottom = written.last + 1;
  if (moved) {
    // The old spot is included so that the arrow is wiped there: its rows are made again with the
    // pointer at the new spot. Going from y 100 to 110 takes in rows 100..126.
    for (const PointerSpot& at : {pointer_, pointer}) {
      if (!at.shown) continue;
      // When nothing was written the range is empty and its top is no real row, so the pointer's
      // row replaces it instead of being compared with it.
      top = top < bottom ? std::min(top, at.y) : at.y;
      bottom = std::max(bottom, at.y + kPointerRows);
    }
  }
  for (int y = std::max(top, 0); y < std::min(bottom, kPictureHeight); ++y) {
    ColumnSpan columns{kPictureWidth, 0};
    auto add = [&columns](int left, int right) {
      columns = {std::min(columns.left, left), std::max(columns.right, right)};
    };
    // The written span can enclose rows that were not touched, and the row's own generation leaves
    // those out. Rows between two separate changes end up with an empty span and are skipped
    // below.
    if (y >= written.first && y <= written.last && vga.RowGeneration(y) > seen_) {
      add(writtenColumns.left, writtenColumns.right);
    }
    if (moved) {
      for (const PointerSpot& at : {pointer_, pointer}) {
        if (pointerRows(at, y)) add(at.x, at.x + kArrowWidth);
      }
    }
    // The arrow may hang over an edge: with its tip at x 635 it spans 635..645 and is cut to
    // 635..639.
    columns = {std::max(columns.left, 0), std::min(columns.right, kPictureWidth)};
    if (columns.left < columns.right) makeAgain(y, columns);
  }
  Seen(machine, blinkVisible);
}

void WindowPicture::Repaint(const pc::Machine& machine, bool blinkVisible, SurfacePainter& painter,
                            const PictureLayout& layout, SDL_Surface* surface) {
  painter.ClearBars(layout, surface);
  // `locked` records that this call took the lock, so the unlock below is done just in that case.
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  // RowSink keeps a pointer to the callable and takes it by non-const reference, so the lambda
  // needs a name and must outlive the call.
  auto paint = [&](int y, const std::uint8_t* row, ColumnSpan) { painter.PaintRow(row, y, layout, surface); };
  AllRows(machine, blinkVisible, paint);
  if (locked) SDL_UnlockSurface(surface);
}

// The surface must still hold what the last call painted with this same layout. Rows that the
// machine did not change are not looked at and the bars are not filled again, so after a resize or
// a new surface Repaint has to come first.
std::vector<SDL_Rect> WindowPicture::Update(const pc::Machine& machine, bool blinkVisible, SurfacePainter& painter,
                                            const PictureLayout& layout, SDL_Surface* surface) {
  if (!shown_) {
    Repaint(machine, blinkVisible, painter, layout, surface);
    return {{0, 0, surface->w, surface->h}};
  }
  std::vector<SDL_Rect> areas;
  int lastRow = 0;
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  const PictureBlocks& blocks = painter.BlocksOf(layout);
  auto repaint = [&](int y, const std::uint8_t* row, ColumnSpan columns) {
    // The painter reports the window columns it really wrote. A row that was made again but came
    // out the same gives an empty span and adds no area.
    AddChangedRow(areas, lastRow, y, painter.RepaintRow(row, y, columns, layout, surface), blocks, surface);
  };
  ChangedRows(machine, blinkVisible, repaint);
  if (locked) SDL_UnlockSurface(surface);
  return areas;
}

}  // namespace kestran::sdl
