#pragma once
// The window's connection to the X server lost (the server gone, or the
// window manager's "kill" closing the connection): Xlib would print its
// message and end the program with exit(1), the code that means "no colour
// VGA", leaving the recording and the sound log unwritten. While a
// DisplayLossWatch lives, the loss runs `onLost` (which writes what the run
// keeps), says so on standard error and ends the program with
// kDisplayLostExitCode. Xlib gives no way back into the program from there.
// It also keeps SDL's wake-up event sent to a window just destroyed from
// ending the run (display_connection.cpp).
#include <functional>

namespace kestran::sdl {

inline constexpr int kDisplayLostExitCode = 5;

// Called before SDL's video starts, so that the handler SDL puts back as its
// video ends forgives that wake-up too (a --loop start's end).
void ForgiveWakeUpsToGoneWindows();

class DisplayLossWatch {
 public:
  explicit DisplayLossWatch(std::function<void()> onLost);
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
  ~DisplayLossWatch();
};

}  // namespace kestran::sdl
