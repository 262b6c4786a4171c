#pragma once
// Random input steps for property and soak runs: keys (the shell's own and
// others), pointer moves and clicks anywhere on the screen, Alt held and let
// go, and waits from a tick to past the idle limit. `avoid` names characters
// that are never typed (so that a password cannot be typed by chance).
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kestran::testing {

class RandomTape {
 public:
  explicit RandomTape(std::uint32_t seed, std::string avoid = "") : random_(seed), avoid_(std::move(avoid)) {}

  // A named key that is never pressed.
  void OmitKey(std::string_view name) { omitted_.push_back(name); }

  // One step as a tape line.
  std::string Step() {
    static constexpr std::string_view kNamed[] = {
        "Enter", "Esc",   "Tab",   "Backspace", "Space", "Up",    "Down",  "Left",  "Right", "Home",  "End",
        "PgUp",  "PgDn",  "F1",    "F2",        "F10",   "Alt+C", "Alt+N", "Alt+W", "Alt+S", "Alt+F", "Alt+R",
        "Alt+X", "Ctrl+C", "Shift+Tab"};
    const int kind = Below(100);
    if (kind < 40) {
      for (;;) {
        const std::string_view name = kNamed[static_cast<std::size_t>(Below(std::size(kNamed)))];
        if (std::find(omitted_.begin(), omitted_.end(), name) == omitted_.end()) return "key " + std::string(name);
      }
    }
    if (kind < 55) {
      static constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-*/=.,";
      for (;;) {
        const char c = kCharacters[static_cast<std::size_t>(Below(kCharacters.size()))];
        if (avoid_.find(c) == std::string::npos) return std::string("type ") + c;
      }
    }
    if (kind < 70) return "move " + std::to_string(Below(640)) + " " + std::to_string(Below(480));
    if (kind < 85) {
      static constexpr std::string_view kButtons[] = {"left", "left", "right", "middle"};
      return "click " + std::string(kButtons[Below(4)]) + " " + std::to_string(Below(640)) + " " +
             std::to_string(Below(480));
    }
    if (kind < 88) return Below(2) == 0 ? "hold alt" : "let alt";
    if (kind < 99) return "wait " + std::to_string(1 + Below(40)) + "t";
    return "wait " + std::to_string(200 + Below(120)) + "s";  // now and then past the idle limit
  }

  std::string Steps(int count) {
    std::string tape;
    for (int i = 0; i < count; ++i) tape += Step() + "\n";
    return tape;
  }

 private:
  int Below(std::size_t bound) {
    return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_));
  }

  std::mt19937 random_;
  std::string avoid_;
  std::vector<std::string_view> omitted_;
};

}  // namespace kestran::testing
