// The Xlib functions the x11 present calls, each forwarded to libX11 opened
// on demand (see sdl_library.cpp): SDL2 has loaded it already when its x11
// driver is in use, so opening it costs a look-up, not a load. Xlib's
// declarations hold each one to its own signature.
#include "hosts/sdl/x11_library.h"

#include "hosts/headless/library_forwarders.h"
#include "hosts/headless/library_on_demand.h"

// Xlib last: its macros (None, Bool, Status, ...) would clash with what follows it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifndef KESTRAN_X11_LIBRARY_DIR
#define KESTRAN_X11_LIBRARY_DIR ""
#endif

// X(name, return type, parameters, arguments)
#define KESTRAN_X11_FUNCTIONS(X)                                                                                  \
  X(XCreateGC, GC, (Display * display, Drawable drawable, unsigned long mask, XGCValues* values),                \
    (display, drawable, mask, values))                                                                            \
  X(XFillRectangles, int,                                                                                         \
    (Display * display, Drawable drawable, GC gc, XRectangle* rectangles, int count),                            \
    (display, drawable, gc, rectangles, count))                                                                   \
  X(XFlush, int, (Display * display), (display))                                                                  \
  X(XFree, int, (void* data), (data))                                                                             \
  X(XFreeGC, int, (Display * display, GC gc), (display, gc))                                                      \
  X(XGetWindowAttributes, Status, (Display * display, Window window, XWindowAttributes* attributes),              \
    (display, window, attributes))                                                                                \
  X(XInitImage, Status, (XImage * image), (image))                                                                \
  X(XListPixmapFormats, XPixmapFormatValues*, (Display * display, int* count), (display, count))                  \
  X(XPutImage, int,                                                                                               \
    (Display * display, Drawable drawable, GC gc, XImage* image, int sourceX, int sourceY, int x, int y,         \
     unsigned int width, unsigned int height),                                                                    \
    (display, drawable, gc, image, sourceX, sourceY, x, y, width, height))                                        \
  X(XSetForeground, int, (Display * display, GC gc, unsigned long foreground), (display, gc, foreground))

namespace kestran::sdl {
namespace {
enum FunctionIndex : std::size_t { KESTRAN_X11_FUNCTIONS(KESTRAN_LIBRARY_INDEX) };

headless::LibraryOnDemand& X11Library() {
  static headless::LibraryOnDemand library("libX11.so.6", KESTRAN_X11_LIBRARY_DIR,
                                           {KESTRAN_X11_FUNCTIONS(KESTRAN_LIBRARY_NAME)});
  return library;
}
}  // namespace

const std::string& OpenX11Library() { return X11Library().Open(); }

}  // namespace kestran::sdl

#define KESTRAN_FORWARDED_LIBRARY() kestran::sdl::X11Library()
#define KESTRAN_FORWARDED_INDEX(name) kestran::sdl::k_##name
#define KESTRAN_FORWARDED_CALL
KESTRAN_X11_FUNCTIONS(KESTRAN_LIBRARY_FORWARD)
