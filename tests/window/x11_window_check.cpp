// The window presenter in a real X server (run by x11_window_check.sh under
// Xvfb of depth 24, its default DirectColor visual and a TrueColor one, and
// of depth 16): the pixels the server holds after each present, read back
// with XGetImage, are the picture by the plain rule (each window pixel the
// palette colour of the picture pixel under it, black bars).
#include <gtest/gtest.h>

#include <SDL_syswm.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "hosts/sdl/display_connection.h"
#include "hosts/sdl/picture.h"
#include "hosts/sdl/window_presenter.h"
#include "pc/machine.h"
#include "pc/screen_output.h"
#include "tests/window/expected_pixel.h"

// Xlib last: its macros would clash with what comes before it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kestran::sdl {
namespace {

struct ServerWindow {
  Display* display = nullptr;
  Window window = 0;
  SDL_PixelFormat* format = nullptr;  // the visual's pixels as SDL names them
  unsigned long channels = 0;         // the bits of a pixel that hold colour
};

ServerWindow ServerWindowOf(SDL_Window* window) {
  ServerWindow server;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return server;
  server.display = info.info.x11.display;
  server.window = info.info.x11.window;
  XWindowAttributes attributes{};
  XGetWindowAttributes(server.display, server.window, &attributes);
  int count = 0;
  int bitsPerPixel = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(server.display, &count);
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == attributes.depth) bitsPerPixel = formats[i].bits_per_pixel;
  }
  XFree(formats);
  const Visual* visual = attributes.visual;
  server.channels = visual->red_mask | visual->green_mask | visual->blue_mask;
  server.format = SDL_AllocFormat(SDL_MasksToPixelFormatEnum(bitsPerPixel, static_cast<Uint32>(visual->red_mask),
                                                             static_cast<Uint32>(visual->green_mask),
                                                             static_cast<Uint32>(visual->blue_mask), 0));
  return server;
}

// What the server holds in the window equals the plain picture of the planes.
void ExpectServerShowsPlainPicture(const ServerWindow& server, const pc::Machine& machine, int width, int height,
                                   const std::string& step) {
  XImage* image = XGetImage(server.display, server.window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr) << step;
  const PictureLayout layout = common::FitPicture(width, height);
  const pc::Vga& vga = machine.VgaAdapter();
  int wrong = 0;
  for (int wy = 0; wy < height && wrong < 5; ++wy) {
    for (int wx = 0; wx < width && wrong < 5; ++wx) {
      const std::uint32_t rgb = ExpectedWindowRgb(vga, layout, wx, wy);
      const unsigned long expected = SDL_MapRGB(server.format, static_cast<Uint8>(rgb >> 16),
                                                static_cast<Uint8>(rgb >> 8 & 0xFF), static_cast<Uint8>(rgb & 0xFF));
      const unsigned long shown = XGetPixel(image, wx, wy);
      if ((shown & server.channels) != (expected & server.channels)) {
        ADD_FAILURE() << step << ": window pixel (" << wx << "," << wy << ") is " << std::hex << shown << ", not "
                      << expected;
        ++wrong;
      }
    }
  }
  XDestroyImage(image);
}

void Scribble(std::mt19937& random, pc::Vga& vga, int runs) {
  for (int run = 0; run < runs; ++run) {
    const int row = static_cast<int>(random() % kPictureHeight);
    const int first = static_cast<int>(random() % pc::Vga::kRowBytes);
    const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(pc::Vga::kRowBytes - first));
    for (int p = 0; p < 4; ++p) {
      for (int i = 0; i < length; ++i) {
        vga.MutablePlane(p)[row * pc::Vga::kRowBytes + first + i] = static_cast<std::uint8_t>(random());
      }
    }
    vga.Touch(row * pc::Vga::kRowBytes + first, row * pc::Vga::kRowBytes + first + length - 1);
  }
}

struct WindowCase {
  const char* name;
  int scale;
  int width = 0;  // 0: as the window opens at its scale
  int height = 0;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class X11WindowCheck : public ::testing::TestWithParam<WindowCase> {};

TEST_P(X11WindowCheck, TheServerHoldsThePictureAfterEachPresent) {
  const WindowCase& c = GetParam();
  WindowOptions options;
  options.scale = c.scale;
  WindowPresenter presenter(options);
  presenter.Open();
  int width = kPictureWidth * c.scale;
  int height = kPictureHeight * c.scale;
  if (c.width > 0) {
    // Resized as by a user: the presenter hears of it from the window's event.
    SDL_SetWindowSize(presenter.Window(), c.width, c.height);
    for (int tries = 0; tries < 200; ++tries) {
      SDL_PumpEvents();
      SDL_GetWindowSize(presenter.Window(), &width, &height);
      if (width == c.width && height == c.height) break;
      SDL_Delay(10);
    }
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    presenter.SurfaceChanged();
  }
  const ServerWindow server = ServerWindowOf(presenter.Window());
  ASSERT_NE(server.format, nullptr) << SDL_GetError();

  auto machine = std::make_unique<pc::Machine>();
  machine->Video().SetMode(pc::kGraphicsMode);
  std::mt19937 random(static_cast<unsigned>(width * 31 + height));
  pc::Vga& vga = machine->VgaAdapter();
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < pc::Vga::kRowBytes * kPictureHeight; ++i) vga.MutablePlane(p)[i] = static_cast<std::uint8_t>(random());
  }
  vga.Touch();
  presenter.PresentIfChanged(*machine, true);
  ExpectServerShowsPlainPicture(server, *machine, width, height, "whole frame");
  // A few changed runs of rows: only their areas are sent.
  for (int round = 0; round < 3; ++round) {
    Scribble(random, vga, 4);
    presenter.PresentIfChanged(*machine, true);
    ExpectServerShowsPlainPicture(server, *machine, width, height, "round " + std::to_string(round));
  }
  // Something else drew over the window, and it was uncovered: all of it again.
  XSetWindowBackground(server.display, server.window, WhitePixel(server.display, DefaultScreen(server.display)));
  XClearWindow(server.display, server.window);
  presenter.Exposed();
  presenter.PresentIfChanged(*machine, true);
  ExpectServerShowsPlainPicture(server, *machine, width, height, "exposed");
  SDL_FreeFormat(server.format);
}

// SDL's wake-up of its wait is an event sent to the window from a second
// connection, and may reach the server after the window is destroyed: the
// BadWindow that answers it must not end the run (Xlib's default handler
// would exit with code 1).
TEST(X11Errors, AnEventSentToAWindowJustDestroyedDoesNotEndTheRun) {
  WindowOptions options;
  options.scale = 1;
  WindowPresenter presenter(options);
  presenter.Open();
  const DisplayLossWatch watch([] {});
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(presenter.Window(), &info));
  Display* display = info.info.x11.display;
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XEvent event{};
  event.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 32;
  XSendEvent(display, gone, False, NoEventMask, &event);
  XSync(display, False);
  SUCCEED() << "the run goes on";
}

INSTANTIATE_TEST_SUITE_P(Windows, X11WindowCheck,
                         ::testing::Values(WindowCase{"scale 1", 1},
                                           WindowCase{"scale 3", 3},
                                           WindowCase{"resized to scale 2 with bars around", 1, 1300, 1000},
                                           WindowCase{"resized smaller than the picture", 2, 500, 300},
                                           WindowCase{"resized wider, scale 1 with bars", 1, 1100, 500},
                                           WindowCase{"resized to the exact fit of 1.6", 1, 1024, 768},
                                           WindowCase{"resized to the exact fit of 1.67, bars beside", 1, 1280, 800},
                                           WindowCase{"resized to the exact fit of 1.4, bars above", 1, 900, 700}));

}  // namespace
}  // namespace kestran::sdl
