#pragma once
// Where the 640x480 picture lies on a screen, a window or a canvas of
// device pixels, and which picture pixel each device pixel shows. The
// window host paints by it and maps its pointer back by it, and so does the
// web page: one rule for both.
//
// The rule: the largest 4:3 picture that fits the room, centred. A whole
// scale (each picture pixel N x N device pixels) when it is at least 80 % of
// that largest picture's height, else the exact fit, whose picture pixels
// are blocks of two neighbouring sizes spread evenly (each device pixel
// shows the picture pixel under its centre). Never smaller than 640x480: a
// smaller room shows the picture's top-left part.
#include <cstdint>

namespace kestran::common {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

struct PictureFit {
  int left = 0;  // where the picture's pixel (0, 0) begins, in the room's device pixels
  int top = 0;
  int width = kPictureWidth;  // the picture's size in device pixels
  int height = kPictureHeight;
  bool operator==(const PictureFit&) const = default;
};

// The picture for a room of roomWidth x roomHeight device pixels, by the rule above.
PictureFit FitPicture(int roomWidth, int roomHeight);

// The picture at a whole scale (at least 1), centred in the room, or from
// its top-left corner where it is larger than the room.
PictureFit PictureAtScale(int scale, int roomWidth, int roomHeight);

// The largest whole scale whose picture fits the room (0 when not even 1x does).
int LargestWholeScale(int roomWidth, int roomHeight);

// The whole scale of a fit, or 0 when its blocks are of two sizes.
int WholeScaleOf(const PictureFit& fit);

// The first device pixel (in the room) of picture column x and of picture
// row y, for x in 0..640 and y in 0..480: column x covers
// ColumnStart(x) .. ColumnStart(x + 1) - 1.
int PictureColumnStart(const PictureFit& fit, int x);
int PictureRowStart(const PictureFit& fit, int y);

// The picture pixel whose block holds a device pixel of the room; a device
// pixel beside the picture gives the nearest edge pixel.
struct PicturePixel {
  int x = 0;
  int y = 0;
  bool operator==(const PicturePixel&) const = default;
};
PicturePixel PicturePixelAt(const PictureFit& fit, std::int64_t deviceX, std::int64_t deviceY);

}  // namespace kestran::common
