#pragma once
// Xlib and xcb try a read again after a signal, so a display that accepts
// the connection and never answers (or an X server stopped with SIGSTOP)
// holds the window host in a call that no ending signal breaks; and SDL's
// own wait for events (up to a second on an idle desktop) goes on after one.
// While a StallWatch lives, an ending signal first runs `wake` on the watch's
// thread (which ends the wait for events at once); one that the run has not
// ended on within
// kStallGrace, while the thread that made the watch used next to no processor
// time (it sleeps in a call to the display, rather than drawing slowly),
// runs `rescue` on the watch's own thread (it writes what the run records),
// says so on standard error and ends the process with 128 + the signal's
// number. A run that is busy is given grace after grace, up to
// kLongestGrace. A run that ends in time never runs it.
#include <chrono>
#include <functional>
#include <thread>

namespace kestran::sdl {

inline constexpr std::chrono::milliseconds kStallGrace{500};
inline constexpr std::chrono::milliseconds kLongestGrace{10000};

class StallWatch {
 public:
  StallWatch(std::function<void()> wake, std::function<void()> rescue);
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;
  ~StallWatch();

 private:
  void Watch();

  std::function<void()> wake_;
  std::function<void()> rescue_;
  int pipe_[2] = {-1, -1};
  int runThread_ = 0;  // the thread id of the run's thread, which made the watch
  std::thread thread_;
};

}  // namespace kestran::sdl
