// How soon a key is answered on the screen: on the desktop, Right and Left
// typed in turns (through XTest, as from the keyboard) move the highlight,
// and the time from the key to the first drawing in the window outside the
// status bar (whose clock redraws each second) is taken with the Damage
// extension, ROUNDS times, a quarter of a second apart (the shell idle
// between them, as between a user's keys).
//
//   key_answer_watch WINDOW ROUNDS   prints "MEDIAN_MS WORST_MS"
//
// WINDOW is the window's id (as xdotool prints it). Exit code 1 when a key
// was not answered within a second.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "hosts/common/picture_fit.h"

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Waits for the connection's next event until `until` (ms); false when none came.
bool NextEvent(Display* display, XEvent& event, double until) {
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (XPending(display) == 0) {
    const double left = until - NowMs();
    if (left <= 0) return false;
    poll(&connection, 1, static_cast<int>(left) + 1);
  }
  XNextEvent(display, &event);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: key_answer_watch WINDOW ROUNDS\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int rounds = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  int damageEvent = 0, damageError = 0, xtest = 0, major = 0, minor = 0;
  if (display == nullptr || !XDamageQueryExtension(display, &damageEvent, &damageError) ||
      !XTestQueryExtension(display, &xtest, &xtest, &major, &minor)) {
    std::fprintf(stderr, "key_answer_watch: no X display with Damage and XTest\n");
    return 2;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 2;
  // The status bar (the picture's rows 464..479) in the window's pixels.
  const kestran::common::PictureFit fit = kestran::common::FitPicture(attributes.width, attributes.height);
  const int statusTop = kestran::common::PictureRowStart(fit, 464);
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  const KeyCode keys[2] = {XKeysymToKeycode(display, XK_Right), XKeysymToKeycode(display, XK_Left)};
  std::vector<double> answers;
  for (int round = 0; round < rounds; ++round) {
    // Whatever was drawn before, gone.
    XEvent event;
    const double settle = NowMs() + 250;
    while (NextEvent(display, event, settle)) {
    }
    const KeyCode key = keys[round % 2];
    const double start = NowMs();
    XTestFakeKeyEvent(display, key, True, 0);
    XTestFakeKeyEvent(display, key, False, 0);
    XFlush(display);
    double answered = -1;
    while (answered < 0 && NextEvent(display, event, start + 1000)) {
      if (event.type != damageEvent + XDamageNotify) continue;
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (damage.area.y < statusTop) answered = NowMs();
    }
    if (answered < 0) {
      std::fprintf(stderr, "key_answer_watch: key %d was not answered within a second\n", round + 1);
      return 1;
    }
    answers.push_back(answered - start);
  }
  std::sort(answers.begin(), answers.end());
  std::printf("%.3f %.3f\n", answers[answers.size() / 2], answers.back());
  return 0;
}
