#pragma once
// Where SDL's video driver is X11: the window's changed pixels sent straight
// to the X server with XPutImage and XFlush. SDL's own window surface ends
// every present with XSync, which blocks until the server answers: a second
// wake-up each time the picture changes (the clock's second, a screen saver
// jump). XPutImage copies the pixels into the connection before it returns,
// so the same few rows of pixels are painted and sent again and again; no
// window-sized surface is kept (nor a copy of the picture: the rows that may
// have changed are made from the machine and sent as they are). Any other visual, a GPU renderer asked for,
// and every other driver keep SDL's surface.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/sdl/picture.h"

namespace kestran::sdl {

// A visual's class, numbered as X numbers them.
enum class X11VisualClass { kStaticGray, kGrayScale, kStaticColor, kPseudoColor, kTrueColor, kDirectColor };

// What the X server tells of a window's visual, and of its pixmap format for
// the window's depth (the layout of the pixels XPutImage sends).
struct X11VisualFacts {
  int depth = 0;
  X11VisualClass visualClass = X11VisualClass::kTrueColor;
  std::uint64_t redMask = 0;
  std::uint64_t greenMask = 0;
  std::uint64_t blueMask = 0;
  int bitsPerPixel = 0;  // 0: the server has no pixmap format for the depth
  int scanlinePad = 0;
};

// The SDL pixel format the window's pixels are painted in and sent as they
// lie in memory (32 bits, the channels where the visual has them, an opaque
// alpha in what a 32-bit visual leaves over), or SDL_PIXELFORMAT_UNKNOWN when
// the window is to be shown through SDL's surface instead. A DirectColor
// visual (Xvfb's default) takes the same pixels as a TrueColor one: SDL gives
// its window a colour map of straight ramps, and its own surface sends the
// same values.
Uint32 X11PixelFormatFor(const X11VisualFacts& facts);

// Paints and sends at most this many bytes of pixels at a time: the rows of
// the window it paints into (a few dozen rows), well under the X server's
// least maximum request (256 KiB), so that no put is ever split.
inline constexpr int kX11BandBytes = 128 * 1024;

// The rows of a band for a window `width` pixels wide at the layout's scale:
// a whole number of the picture's rows where they fit.
int X11BandRows(int width, int scale);

class X11Window {
 public:
  X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;
  ~X11Window();

  // Takes the window's X display and window when SDL's driver is x11, no GPU
  // renderer was asked for (SDL_FRAMEBUFFER_ACCELERATION) and the visual
  // suits; false otherwise, and nothing is held.
  bool Attach(SDL_Window* window);
  bool Attached() const { return x_ != nullptr; }
  // Lets the window go (before SDL closes its display).
  void Detach();

  // The format the painter paints in.
  const SDL_PixelFormat* Format() const;
  // The window's size in pixels (X11 counts the window in pixels); false
  // when its rows of pixels cannot be had (then SDL's surface shows it).
  bool Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Black wherever the layout's picture does not cover the window.
  void FillBars(const PictureLayout& layout);
  // Paints the columns of picture row y (kPictureWidth palette indices),
  // scaled and placed by the layout and clipped to the window, into the
  // band; rows that follow one another with the same columns go in one put.
  void ShowRow(const SurfacePainter& painter, const std::uint8_t* row, int y, ColumnSpan columns,
               const PictureLayout& layout);
  // Sends what the band still holds and hands it all to the server, without
  // waiting for its answer; false when nothing was sent since the last time.
  bool Flush();

 private:
  void SendBand();

  struct Connection;
  std::unique_ptr<Connection> x_;
  int width_ = 0;
  int height_ = 0;
  // The window rows painted into the band and not sent yet: bandRows_ of
  // them from bandTop_, window columns bandLeft_..bandRight_ - 1.
  int bandTop_ = 0;
  int bandRows_ = 0;
  int bandLeft_ = 0;
  int bandRight_ = 0;
  bool sent_ = false;
};

}  // namespace kestran::sdl
