#pragma once
// A page for the web host's tests: its clock moves only while the host
// waits, its events come at the times the test gives, and it keeps what the
// canvas was given (the picture, the shots, the waits).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hosts/web/page.h"

namespace kestran::web::testing {

// Thrown when the page's time passes the test's limit: nothing the test
// gave is left to come.
struct ScriptEnded {};

inline PageEvent Key(const char* code, const char* key, bool alt = false) {
  PageEvent event;
  event.kind = PageEventKind::KeyDown;
  event.code = code;
  event.key = key;
  event.alt = alt;
  return event;
}

inline PageEvent Button(int x, int y, bool down) {
  PageEvent event;
  event.kind = PageEventKind::PointerButton;
  event.x = x;
  event.y = y;
  event.down = down;
  return event;
}

inline PageEvent Named(PageEventKind kind, std::string text) {
  PageEvent event;
  event.kind = kind;
  event.text = std::move(text);
  return event;
}

class ScriptedPage : public Page {
 public:
  // Each event comes at its time (milliseconds of the page's clock).
  ScriptedPage(std::vector<std::pair<double, PageEvent>> script, double limitMs)
      : script_(std::move(script)), limitMs_(limitMs) {}

  double NowMs() override { return now_; }
  void Wait(double ms) override {
    waits.push_back(now_);
    double until = now_ + ms;
    if (next_ < script_.size()) until = std::min(until, std::max(now_, script_[next_].first));
    now_ = until;
    if (now_ > limitMs_) throw ScriptEnded{};
    if (afterEachWait) afterEachWait(now_);
  }
  bool TakeEvent(PageEvent& event) override {
    if (next_ >= script_.size() || script_[next_].first > now_) return false;
    event = script_[next_++].second;
    return true;
  }
  void ShowPicture(const std::uint8_t* rgba, int w, int h, int top, int rows) override {
    (void)top, (void)rows;
    width = w;
    height = h;
    picture.assign(rgba, rgba + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  }
  void ShowPointer(bool, int, int) override {}
  void ShowText(const std::string& shown) override { text = shown; }
  void Tone(double) override {}
  void Silence() override {}
  void Bell() override {}
  void ShotTaken(const std::string& name) override { shots[name] = picture; }
  void PaperWritten(const std::string& path) override { papersWritten.push_back(path); }

  // What the test does to the world once each wait is over (at the page's time).
  std::function<void(double)> afterEachWait;
  std::vector<double> waits;  // when each wait began
  std::vector<std::uint8_t> picture;
  int width = 0;
  int height = 0;
  std::string text;
  std::map<std::string, std::vector<std::uint8_t>> shots;
  std::vector<std::string> papersWritten;

 private:
  std::vector<std::pair<double, PageEvent>> script_;
  std::size_t next_ = 0;
  double now_ = 0;
  double limitMs_;
};

}  // namespace kestran::web::testing
