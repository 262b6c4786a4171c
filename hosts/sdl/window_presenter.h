#pragma once
// The window host's presentation: the SDL window and its surface, the PC's
// picture composed, scaled and painted into it, only the areas that changed
// sent to the screen, and the mouse captured or let go. It knows nothing of
// time or input; SdlHost tells it when to show the screen.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/sdl/picture.h"
#include "hosts/sdl/window_options.h"

namespace kestran::pc {
class Machine;
}

namespace kestran::sdl {

// The user closed the window (or the host was asked to end).
struct WindowClosed {};
// The window could not be opened.
struct WindowFailed {
  std::string reason;
};

class WindowPresenter {
 public:
  explicit WindowPresenter(const WindowOptions& options) : options_(options) {}
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;
  ~WindowPresenter();

  // Opens the window (throws WindowFailed); nothing once it is open.
  void Open();
  bool IsOpen() const { return window_ != nullptr; }

  // The window changed size: the surface is fetched again before the next use.
  void SurfaceChanged() { surfaceStale_ = true; }
  // The window was uncovered: the next showing repaints it all.
  void Exposed() { repaintAll_ = true; }
  void RefreshIfStale();

  // Shows the PC's screen if it changed since it was last shown (or the text
  // mode's blink changed phase).
  void PresentIfChanged(const pc::Machine& machine, bool blink);

  // A window position as a pixel of the picture.
  PicturePoint PicturePointAt(int windowX, int windowY) const;

  // Full screen becomes a window again, or a window full screen (F11).
  void ToggleFullscreen();
  bool Fullscreen() const { return fullscreen_; }

  // The host's own pointer hidden over the window: the picture shows the
  // mouse driver's.
  void HideHostPointer();
  void CaptureMouse() { SetCapture(true); }
  void ReleaseMouse() { SetCapture(false); }
  bool MouseCaptured() const { return captured_; }
  // The mouse moves by mickeys (full screen, --capture-mouse, a bare console).
  bool RelativeMouse() const { return relativeMouse_; }
  // The video driver sleeps in the kernel until an event or the timeout.
  bool EfficientWait() const { return efficientWait_; }

  SDL_Window* Window() const { return window_; }

  int FramesPresented() const { return framesPresented_; }

 private:
  void RefreshSurface();
  void SetCapture(bool on);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  bool videoStarted_ = false;
  bool efficientWait_ = false;
  bool fullscreen_ = false;
  bool relativeMouse_ = false;
  bool captured_ = false;
  bool surfaceStale_ = false;
  bool repaintAll_ = true;
  PictureLayout layout_;
  double pixelsPerUnitX_ = 1.0;
  double pixelsPerUnitY_ = 1.0;
  SurfacePainter painter_;
  WindowPicture picture_;
  std::uint64_t shownGeneration_ = ~std::uint64_t{0};
  bool shownBlink_ = true;
  int framesPresented_ = 0;
};

}  // namespace kestran::sdl
