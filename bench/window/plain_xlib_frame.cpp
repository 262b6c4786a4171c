// The yardstick for the start to the first frame: a plain Xlib program that
// maps a 640x480 window, waits for it to be shown (its first Expose) and puts
// one 640x480 image into it, then waits to be ended (the watcher ends it).
// No toolkit, no input method, no fonts: the least an X program does to show
// a frame.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  if (visual->c_class != TrueColor || depth != 24) return 1;
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, depth,
                                      InputOutput, visual, CWBackPixmap | CWEventMask, &attributes);
  XStoreName(display, window, "plain");
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose) break;
  }
  auto* pixels = static_cast<std::uint32_t*>(std::malloc(kWidth * kHeight * 4));
  if (pixels == nullptr) return 1;
  for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = 0x0000AA;  // blue
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels), kWidth, kHeight, 32, kWidth * 4);
  if (image == nullptr) return 1;
  GC gc = XCreateGC(display, window, 0, nullptr);
  XPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
  XFlush(display);
  pause();
  return 0;
}
