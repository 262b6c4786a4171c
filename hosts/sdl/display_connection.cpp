#include "hosts/sdl/display_connection.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace kestran::sdl {

namespace {
std::function<void()>& OnLost() {
  static std::function<void()> onLost;
  return onLost;
}

using IoErrorHandler = int (*)(Display*);
IoErrorHandler previous = nullptr;
XErrorHandler previousErrorHandler = nullptr;

// SDL wakes its own wait for events by sending an event to the window from a
// second connection; where the window has just been destroyed (the run
// ends) the server answers BadWindow, which Xlib's default handler would
// make an exit with code 1, "no colour VGA". Nothing is lost by it.
int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

int ConnectionLost(Display*) {
  // Once only: what onLost does may talk to the server again.
  static bool lost = false;
  if (!lost) {
    lost = true;
    if (OnLost()) OnLost()();
  }
  std::fputs("kestran: the connection to the display was lost\n", stderr);
  std::fflush(stderr);
  _exit(kDisplayLostExitCode);
}
}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> onLost) {
  OnLost() = std::move(onLost);
  previous = XSetIOErrorHandler(ConnectionLost);
  // Kept until SDL's video ends (SDL then puts back the handler it found),
  // since the window is destroyed after this watch.
  // The first handler found is the one OnError passes other errors to: SDL's
  // own, once its video has started, would pass them back to OnError.
  if (XErrorHandler current = XSetErrorHandler(OnError); current != OnError && previousErrorHandler == nullptr) {
    previousErrorHandler = current;
  }
}

void ForgiveWakeUpsToGoneWindows() {
  // SDL's video puts back, as it ends, the handler it found as it started,
  // and only then closes its connections, which takes in the last errors:
  // the BadWindow of a wake-up sent as the window went must find OnError.
  if (XErrorHandler current = XSetErrorHandler(OnError); current != OnError && previousErrorHandler == nullptr) {
    previousErrorHandler = current;
  }
}

DisplayLossWatch::~DisplayLossWatch() {
  XSetIOErrorHandler(previous);
  OnLost() = nullptr;
}

}  // namespace kestran::sdl
