#include "hosts/sdl/window_presenter.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "hosts/common/emblem.h"
#include "hosts/sdl/display_connection.h"
#include "pc/machine.h"
#include "pc/screen_output.h"

namespace kestran::sdl {

namespace {

// Room kept in the work area for a new window's frame: its borders and title bar.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

// A --scale too large for the screen is said once a run of the program, not once a window.
bool scaleWarned = false;

void WarnScaleTooLarge(std::ostream& out, int scale, const SDL_Rect& usable, int roomWidth, int roomHeight) {
  if (scaleWarned) return;
  scaleWarned = true;
  out << "kestran: --scale " << scale << " (a " << kPictureWidth * scale << "x" << kPictureHeight * scale
      << " window) does not fit the screen's " << usable.w << "x" << usable.h << " work area; ";
  const int fits = common::LargestWholeScale(roomWidth, roomHeight);
  if (fits > 0) {
    out << "--scale " << fits << " fits it, and --scale fit (the default) fills it\n";
  } else {
    out << "no scale fits it, and --scale fit (the default) shows the picture's top-left part\n";
  }
}

void SetHint(const char* name, const char* value) {
  // Default priority: the user's environment still decides.
  SDL_SetHintWithPriority(name, value, SDL_HINT_DEFAULT);
}

// The window's own icon (on X11, _NET_WM_ICON): the emblem the desktop
// entry's icon is drawn from.
void SetEmblemAsIcon(SDL_Window* window) {
  constexpr int kSize = common::kEmblemSize;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  const auto pixels = common::EmblemPixels();
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < kSize; ++x) {
      row[x] = 0xFF000000u | pc::kDefaultPalette[pixels[static_cast<std::size_t>(y * kSize + x)] & 15u];
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

WindowPresenter::~WindowPresenter() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowPresenter::Open() {
  if (window_ != nullptr) return;
  // The light path: the window's own surface (MIT-SHM on X11), not SDL's
  // default test for an OpenGL renderer, which costs a GL context at start.
  SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SetHint(SDL_HINT_APP_NAME, "Kestran");
  ForgiveWakeUpsToGoneWindows();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowFailed{SDL_GetError()};
  videoStarted_ = true;
  const char* driverName = SDL_GetCurrentVideoDriver();
  const std::string driver = driverName != nullptr ? driverName : "";
  // These drivers sleep in the kernel until an event or the timeout; others
  // would make SDL look for events every millisecond.
  efficientWait_ = driver == "x11" || driver == "wayland";
  const bool bareConsole = driver == "kmsdrm";

  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  int width = kPictureWidth;
  int height = kPictureHeight;
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  if (options_.fullscreen || bareConsole) {
    // The whole screen from the start, also where no window manager makes
    // the window full screen.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) == 0) {
      width = bounds.w;
      height = bounds.h;
    }
  } else {
    // The work area: the screen without the desktop's panels.
    SDL_Rect usable{};
    const bool knowsScreen = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    const int roomWidth = usable.w - kFrameWidth;
    const int roomHeight = usable.h - kFrameHeight;
    if (options_.scale > 0) {
      width *= options_.scale;
      height *= options_.scale;
      if (knowsScreen && (width > roomWidth || height > roomHeight)) {
        if (options_.warnings != nullptr) {
          WarnScaleTooLarge(*options_.warnings, options_.scale, usable, roomWidth, roomHeight);
        }
        // Kept as asked, its title bar on the screen rather than centred above it.
        x = usable.x + std::max(0, (usable.w - width) / 2);
        y = usable.y;
      }
    } else if (knowsScreen) {
      const common::PictureFit fit = common::FitPicture(roomWidth, roomHeight);
      width = fit.width;
      height = fit.height;
    }
  }
  window_ = SDL_CreateWindow("Kestran", x, y, width, height, flags);
  if (window_ == nullptr) throw WindowFailed{SDL_GetError()};
  SetEmblemAsIcon(window_);
  fullscreen_ = options_.fullscreen || bareConsole;
  // The host's pointer is absolute in a window and in full screen on a
  // desktop (a touch screen, a tablet and a remote desktop point with it);
  // a bare console's mouse, and --capture-mouse, move by mickeys.
  if (options_.captureMouse || bareConsole) {
    CaptureMouse();
    relativeMouse_ = captured_;
  }
  RefreshSurface();
}

void WindowPresenter::RefreshIfStale() {
  if (surfaceStale_) RefreshSurface();
}

void WindowPresenter::RefreshSurface() {
  surfaceStale_ = false;
  repaintAll_ = true;
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) throw WindowFailed{SDL_GetError()};
  painter_.UseFormat(surface_->format);
  layout_ = common::FitPicture(surface_->w, surface_->h);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  pixelsPerUnitX_ = width > 0 ? static_cast<double>(surface_->w) / width : 1.0;
  pixelsPerUnitY_ = height > 0 ? static_cast<double>(surface_->h) / height : 1.0;
}

void WindowPresenter::ToggleFullscreen() {
  if (window_ == nullptr) return;
  const Uint32 flags = fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window_, flags) != 0) return;
  fullscreen_ = !fullscreen_;
  SurfaceChanged();
}

void WindowPresenter::HideHostPointer() {
  if (window_ != nullptr) SDL_ShowCursor(SDL_DISABLE);
}

void WindowPresenter::SetCapture(bool on) {
  if (on == captured_) return;
  captured_ = SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0 ? on : false;
}

PicturePoint WindowPresenter::PicturePointAt(int windowX, int windowY) const {
  return PicturePointOf(layout_, pixelsPerUnitX_, pixelsPerUnitY_, windowX, windowY);
}

void WindowPresenter::PresentIfChanged(const pc::Machine& machine, bool blink) {
  if (window_ == nullptr) return;
  RefreshIfStale();
  const bool textMode = machine.VideoModeNumber() != pc::kGraphicsMode;
  if (!repaintAll_ && machine.ScreenGeneration() == shownGeneration_ && (!textMode || blink == shownBlink_)) return;
  shownGeneration_ = machine.ScreenGeneration();
  shownBlink_ = blink;
  if (repaintAll_) {
    picture_.Repaint(machine, blink, painter_, layout_, surface_);
    SDL_UpdateWindowSurface(window_);
    repaintAll_ = false;
  } else {
    const std::vector<SDL_Rect> rects = picture_.Update(machine, blink, painter_, layout_, surface_);
    if (rects.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
  ++framesPresented_;
}

}  // namespace kestran::sdl
