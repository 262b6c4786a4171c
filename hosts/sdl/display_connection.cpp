#include "hosts/sdl/display_connection.h"

#include <X11/Xlib.h>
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
}

DisplayLossWatch::~DisplayLossWatch() {
  XSetIOErrorHandler(previous);
  OnLost() = nullptr;
}

}  // namespace kestran::sdl
