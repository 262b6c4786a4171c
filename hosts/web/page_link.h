#pragma once
// The real page (emscripten): the Page calls reach the page's script
// (kestran-page.js, as Module.kestranPage) through EM_JS functions; a wait
// gives the page its thread (Asyncify) until an event comes or the time is up.
#include <optional>
#include <sstream>
#include <string>

#include "hosts/web/page.h"
#include "hosts/web/page_settings.h"

namespace kestran::web {

class PageLink : public Page {
 public:
  PageLink();

  double NowMs() override;
  void Wait(double ms) override;
  bool TakeEvent(PageEvent& event) override;
  void ShowPicture(const std::uint8_t* rgba, int width, int height, int top, int rows) override;
  void ShowText(const std::string& text) override;
  void ShowPointer(bool shown, int x, int y) override;
  void Tone(double hertz) override;
  void Silence() override;
  void Bell() override;
  void ShowStatus(const std::string& text) override;
  void ShotTaken(const std::string& name) override;
  void PaperWritten(const std::string& path) override;

  // A setting of the page's address (?clock=, ?record=, ...), if given.
  std::optional<std::string> Setting(const std::string& name) const;
  // The page's local date and time now.
  StartClock LocalClock() const;
  // The run being recorded (its tape goes to the page with each shot and at its end).
  void Recording(int run, std::ostringstream* tape);
  void RunEnded();

 private:
  int run_ = 0;
  std::ostringstream* tape_ = nullptr;
};

}  // namespace kestran::web
