#pragma once
// Xlib and xcb try a read again after a signal, so a display that accepts
// the connection and never answers (or an X server stopped with SIGSTOP)
// holds the window host in a call that no ending signal breaks. While a
// StallWatch lives, an ending signal that the run has not ended on within
// kStallGrace runs `rescue` on the watch's own thread (it writes what the run
// records), says so on standard error and ends the process with 128 + the
// signal's number. A run that ends in time never runs it.
#include <chrono>
#include <functional>
#include <thread>

namespace kestran::sdl {

inline constexpr std::chrono::milliseconds kStallGrace{500};

class StallWatch {
 public:
  explicit StallWatch(std::function<void()> rescue);
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;
  ~StallWatch();

 private:
  void Watch();

  std::function<void()> rescue_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace kestran::sdl
