#pragma once
// The web page as the web host sees it: its clock, its events, its canvas
// and its sound. page_link.cpp is the real page (emscripten); tests give a
// page of their own.
#include <cstdint>
#include <string>

#include "hosts/web/page_event.h"

namespace kestran::web {

class Page {
 public:
  virtual ~Page() = default;

  // The page's monotonic clock, in milliseconds.
  virtual double NowMs() = 0;
  // Gives the page its thread until `ms` have passed or an event has come.
  virtual void Wait(double ms) = 0;
  // The next event that has come, if any.
  virtual bool TakeEvent(PageEvent& event) = 0;

  // Rows top..top + rows - 1 of a picture of width x height RGBA pixels
  // (the whole picture lies at `rgba`) have changed: the canvas shows them.
  virtual void ShowPicture(const std::uint8_t* rgba, int width, int height, int top, int rows) = 0;
  // The text screen as text (UTF-8, a line feed after each row, trailing
  // blanks left out), each time it changes: for screen readers, and tests.
  virtual void ShowText(const std::string& text) { (void)text; }
  // The mouse driver's pointer: drawn over the picture with its tip at (x, y), or hidden.
  virtual void ShowPointer(bool shown, int x, int y) = 0;

  // The speaker sounds at `hertz` until Silence; the console bell.
  virtual void Tone(double hertz) = 0;
  virtual void Silence() = 0;
  virtual void Bell() = 0;

  // A line for the page's status bar, under the canvas (empty: none).
  virtual void ShowStatus(const std::string& text) { (void)text; }
  // The shot asked for by name is what the canvas shows now.
  virtual void ShotTaken(const std::string& name) { (void)name; }
  // The shell wrote PAPER.ICN: the page keeps it for the next visit.
  virtual void PaperWritten(const std::string& path) { (void)path; }
};

}  // namespace kestran::web
