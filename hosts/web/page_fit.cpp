// The picture's place on the page's canvas, by the rule every host follows
// (hosts/common/picture_fit.h), for kestran-page.js: the page lays the
// canvas out by it and maps the pointer back by it (emscripten only).
#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "hosts/common/picture_fit.h"

extern "C" {

// The picture in a room of device pixels: left, top, width and height in `out`.
// Unlike a window, a page is often smaller than the picture (a phone that
// counts one or one and a half device pixels to its CSS pixel): the picture
// is then shrunk to the largest 4:3 picture that fits, rather than cut.
EMSCRIPTEN_KEEPALIVE void kestran_fit_picture(int roomWidth, int roomHeight, int* out) {
  kestran::common::PictureFit fit = kestran::common::FitPicture(roomWidth, roomHeight);
  if (kestran::common::LargestWholeScale(roomWidth, roomHeight) == 0 && roomWidth > 0 && roomHeight > 0) {
    const bool wide = std::int64_t{roomWidth} * 3 >= std::int64_t{roomHeight} * 4;
    fit.width = wide ? (8 * roomHeight + 3) / 6 : roomWidth;
    fit.height = wide ? roomHeight : (3 * roomWidth + 2) / 4;
    fit.left = (roomWidth - fit.width) / 2;
    fit.top = (roomHeight - fit.height) / 2;
  }
  out[0] = fit.left;
  out[1] = fit.top;
  out[2] = fit.width;
  out[3] = fit.height;
}

// The picture pixel under a device pixel of the room, for the fit `fit`
// (left, top, width, height): x and y in `out`.
EMSCRIPTEN_KEEPALIVE void kestran_picture_pixel_at(const int* fit, double deviceX, double deviceY, int* out) {
  const kestran::common::PictureFit placed{fit[0], fit[1], fit[2], fit[3]};
  const kestran::common::PicturePixel pixel = kestran::common::PicturePixelAt(placed, static_cast<std::int64_t>(std::floor(deviceX)),
                                      static_cast<std::int64_t>(std::floor(deviceY)));
  out[0] = pixel.x;
  out[1] = pixel.y;
}

}  // extern "C"
