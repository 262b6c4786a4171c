// The yardstick for the window host's memory: the least an SDL2 program does
// to show one 640x480 frame by the same path as the host on X11. The window
// from SDL (no renderer, no window surface), its visual and pixmap format
// looked at, and the frame painted into rows of at most 128 KiB, each sent
// with XPutImage; one XFlush, no wait for the server. Then it ends, or with
// --stay says "shown" on its output and waits until it is ended, so that its
// memory after the frame can be read.
#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return 1;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
  Display* display = info.info.x11.display;
  const Window xWindow = info.info.x11.window;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xWindow, &attributes) == 0) return 1;
  if (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) return 1;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bitsPerPixel = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == attributes.depth) bitsPerPixel = formats[i].bits_per_pixel;
  }
  XFree(formats);
  if (bitsPerPixel != 32) return 1;
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  constexpr int kRows = 128 * 1024 / (kWidth * 4);
  auto* band = static_cast<std::uint32_t*>(std::malloc(kWidth * kRows * 4));
  if (band == nullptr) return 1;
  XImage image{};
  image.width = kWidth;
  image.height = kRows;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(band);
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = attributes.depth;
  image.bytes_per_line = kWidth * 4;
  image.bits_per_pixel = 32;
  image.red_mask = attributes.visual->red_mask;
  image.green_mask = attributes.visual->green_mask;
  image.blue_mask = attributes.visual->blue_mask;
  if (XInitImage(&image) == 0) return 1;
  GC gc = XCreateGC(display, xWindow, 0, nullptr);
  for (int top = 0; top < kHeight; top += kRows) {
    const int rows = kHeight - top < kRows ? kHeight - top : kRows;
    for (int i = 0; i < kWidth * rows; ++i) band[i] = 0xAA;  // blue, painted again for each band as the host does
    XPutImage(display, xWindow, gc, &image, 0, 0, 0, top, kWidth, static_cast<unsigned>(rows));
  }
  XFlush(display);
  if (stay) {
    std::puts("shown");
    std::fflush(stdout);
    pause();
  }
  XFreeGC(display, gc);
  std::free(band);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
