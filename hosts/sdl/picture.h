#pragma once
// The picture the window shows: the PC's screen as 640x480 palette indices
// (the 640x400 text screen centred in it) made a row at a time, the mouse
// driver's pointer drawn over it, scaled into the window's pixels by the
// picture's fit (hosts/common/picture_fit.h: a whole scale or the exact fit
// of evenly spread blocks, the 4:3 shape kept) with black bars around it.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/common/picture_fit.h"
#include "hosts/sdl/palette_rows.h"

namespace kestran::pc {
class Machine;
}

namespace kestran::sdl {

inline constexpr int kPictureWidth = common::kPictureWidth;
inline constexpr int kPictureHeight = common::kPictureHeight;

// Where the picture lies in the window's pixels and how large it is.
using PictureLayout = common::PictureFit;

// The window's pixels where each picture column and row begins (the last
// entries one past the picture's right and bottom edges).
struct PictureBlocks {
  PictureBlocks() : PictureBlocks(PictureLayout{}) {}
  explicit PictureBlocks(const PictureLayout& layout);
  PictureLayout layout;
  int scale = 1;  // the whole scale, 0 at an exact fit of two block sizes
  std::array<int, kPictureWidth + 1> columns{};
  std::array<int, kPictureHeight + 1> rows{};
  // The picture column that window column x (inside the picture) shows.
  int ColumnAt(int x) const { return common::PicturePixelAt(layout, x, layout.top).x; }
};

// A point in the window (in the window's own coordinates, which a HiDPI
// screen may count in larger units than pixels) to the picture's pixel
// whose block holds it, kept inside the picture.
using PicturePoint = common::PicturePixel;
PicturePoint PicturePointOf(const PictureLayout& layout, double pixelsPerUnitX, double pixelsPerUnitY, int windowX,
                            int windowY);

// The mouse driver's pointer as the picture shows it: whether it is drawn
// (graphics mode, a driver, its visibility counter at 0) and where its tip is.
struct PointerSpot {
  bool shown = false;
  int x = 0;
  int y = 0;
  bool operator==(const PointerSpot&) const = default;
};
PointerSpot PointerOf(const pc::Machine& machine);

// Rows 0..16 below the tip: the arrow's height.
inline constexpr int kPointerRows = 17;

// Row y of the pointer's arrow (the classic one, hot spot at its tip) drawn
// into row y of the picture (kPictureWidth palette indices), clipped at the edges.
void DrawPointerRow(std::uint8_t* row, int y, const PointerSpot& pointer);

// Columns left..right - 1 (none when left >= right).
struct ColumnSpan {
  int left = 0;
  int right = 0;
};

// Row y of the picture as palette indices (kPictureWidth of them): the
// planes' row in the graphics mode, in the text mode the text screen's
// 400 rows centred in the 480 with black above and below; the pointer over
// it. Only `columns` need be made (the rest may hold anything).
void MakePictureRow(const pc::Machine& machine, bool blinkVisible, const PointerSpot& pointer, int y,
                    std::uint8_t* row, ColumnSpan columns = {0, kPictureWidth});

// Palette indices to the surface's pixel format, scaled and placed by the layout.
class SurfacePainter {
 public:
  void UseFormat(const SDL_PixelFormat* format);
  // Fills the whole surface with black.
  void Clear(SDL_Surface* surface) const;
  // The blocks of a layout (kept for the last layout asked about).
  const PictureBlocks& BlocksOf(const PictureLayout& layout) const;
  // Fills the bars around the picture with black.
  void ClearBars(const PictureLayout& layout, SDL_Surface* surface) const;
  // Paints picture row y (kPictureWidth indices) into each window row it
  // covers, clipped to the surface.
  void PaintRow(const std::uint8_t* row, int y, const PictureLayout& layout, SDL_Surface* surface) const;
  // The window pixels x0..x1 - 1 of a picture row, written from `out` on.
  void PaintPixels(const std::uint8_t* row, int x0, int x1, const PictureLayout& layout, std::uint8_t* out) const;
  // The same for the picture's columns `columns` alone, and only the run of
  // pixels that differs from what the window rows hold there (all of them
  // hold the same, as PaintRow leaves them); returns the window columns written.
  ColumnSpan RepaintRow(const std::uint8_t* row, int y, ColumnSpan columns, const PictureLayout& layout,
                        SDL_Surface* surface);

 private:
  PaletteTable table_;
  std::uint32_t black_ = 0;
  int bytesPerPixel_ = 4;
  void PaintBlocks(const std::uint8_t* row, int x0, int x1, const PictureBlocks& blocks, std::uint8_t* out) const;

  std::vector<std::uint8_t> scratch_;  // one window row, painted to be compared
  mutable PictureBlocks blocks_;
};

// Something to call with each row made: the row's number y, its palette
// indices (kPictureWidth of them) and the columns that may have changed.
class RowSink {
 public:
  template <class Call>
  RowSink(Call& call)  // NOLINT: any callable, by reference, for the call's length
      : self_(&call), call_([](void* self, int y, const std::uint8_t* row, ColumnSpan columns) {
          (*static_cast<Call*>(self))(y, row, columns);
        }) {}
  void operator()(int y, const std::uint8_t* row, ColumnSpan columns) const { call_(self_, y, row, columns); }

 private:
  void* self_;
  void (*call_)(void*, int, const std::uint8_t*, ColumnSpan);
};

// What the window shows, kept up to date with the machine without a copy of
// the picture: a row that may have changed is made again from the machine.
// Where the window has a surface of its own, the row is painted and compared
// with the surface's row, and only what differs is written.
class WindowPicture {
 public:
  // Every row, whole, from the top.
  void AllRows(const pc::Machine& machine, bool blinkVisible, RowSink sink);
  // The rows that may have changed since the last call, from the top: in
  // the graphics mode those the VGA wrote and the pointer's, with the columns
  // they wrote; in the text mode the rows of the text lines whose cells
  // changed (or blink and the blink changed phase). After a change of mode,
  // and the first time, every row.
  void ChangedRows(const pc::Machine& machine, bool blinkVisible, RowSink sink);

  // The whole picture painted into a surface, the bars black (a new
  // surface, an uncovered window, the first showing).
  void Repaint(const pc::Machine& machine, bool blinkVisible, SurfacePainter& painter, const PictureLayout& layout,
               SDL_Surface* surface);
  // The surface brought up to date; returns its areas that changed. The
  // first time, everything is painted.
  std::vector<SDL_Rect> Update(const pc::Machine& machine, bool blinkVisible, SurfacePainter& painter,
                               const PictureLayout& layout, SDL_Surface* surface);

 private:
  void Seen(const pc::Machine& machine, bool blinkVisible);

  bool shown_ = false;
  bool graphics_ = false;
  PointerSpot pointer_;
  std::uint64_t seen_ = 0;  // the VGA's generation when the rows were last made
  // The text buffer and the blink's phase when the rows were last made.
  std::array<std::uint8_t, 80 * 25 * 2> text_{};
  bool blink_ = true;
};

}  // namespace kestran::sdl
