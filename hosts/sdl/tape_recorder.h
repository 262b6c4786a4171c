#pragma once
// --record: writes what the user did in the window as a tape of the headless
// host, so that the session replays headless to the same pictures.
//
// The window host gives the virtual PC one thing per poll of a waiting shell:
// an input or one timer tick, exactly as the headless host plays one step or
// one tick of a `wait` per poll. The recorder writes those inputs as steps and
// the ticks between them as `wait Nt`. Ticks of the shell's own tick waits are
// not written: the headless host lets them pass by itself.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace kestran::sdl {

// The tape line that gives this key word ("key Enter", "key Alt+C", "type a");
// nothing when no key name or character of the tape stores it.
std::optional<std::string> TapeLineForKey(std::uint16_t word);

class TapeRecorder {
 public:
  explicit TapeRecorder(std::ostream& out) : out_(out) {}

  // Comment lines at the top: how to play the tape back.
  void Header(const std::string& commandTail, const std::string& clock);

  void InputTick() { ++ticks_; }
  void Key(std::uint16_t word);
  void Move(int x, int y);
  void Button(int button, bool down);
  void Alt(bool held);
  // Writes the ticks that passed since the last step.
  void Finish();

 private:
  void Line(const std::string& text);
  void FlushText();
  void FlushTicks();

  std::ostream& out_;
  std::uint32_t ticks_ = 0;
  std::string text_;  // printable characters typed with no tick between them
};

}  // namespace kestran::sdl
