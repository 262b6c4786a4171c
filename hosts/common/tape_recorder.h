#pragma once
// --record: writes what the user did in the window as a tape of the headless
// host, so that the session replays headless to the same pictures.
//
// The window host gives the virtual PC its input by the PC's rule
// (pc::ReadyPoint), as the headless host plays a tape. The recorder writes each
// input as a step, after the ticks that passed since the shell was first ready
// for it (Machine::TicksSinceReady) as `wait Nt`: that is where the headless
// host begins a `wait`, so the replay gives each input at the same point.
//
// No password is ever written. The keys typed while the shell's password
// prompt is open (pc::Machine::PasswordPromptOpen) are left out, Enter
// included: in their place stands the time they took as one `wait` and a
// comment that says a password was typed there, so the replay stays at that
// prompt until the keys are added by hand. The header names the command line
// without its DOS-access password.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace kestran::common {

// The tape line that gives this key word ("key Enter", "key Alt+C", "type a");
// nothing when no key name or character of the tape stores it.
std::optional<std::string> TapeLineForKey(std::uint16_t word);

class TapeRecorder {
 public:
  explicit TapeRecorder(std::ostream& out) : out_(out) {}

  // Comment lines at the top: how to play the tape back (the command tail
  // without the DOS-access password that may follow its first "/").
  void Header(const std::string& commandTail, const std::string& clock);

  // The ticks since the shell was ready for the input that comes next.
  void Elapsed(std::uint32_t ticks) { ticks_ = ticks; }
  void Key(std::uint16_t word);
  // A key typed at a password prompt: left out (see above).
  void PasswordKey();
  void Move(int x, int y);
  void Button(int button, bool down);
  void Alt(bool held);
  // Writes the ticks that passed since the last step.
  void Finish(std::uint32_t ticks);

 private:
  void Line(const std::string& text);
  void FlushText();
  // `wait` lines for the ticks, a day at most each (a tape's longest wait;
  // waits one after the other play as one).
  void Waits(std::uint32_t ticks);
  void FlushTicks();
  void FlushLeftOut();

  std::ostream& out_;
  std::uint32_t ticks_ = 0;
  std::string text_;  // printable characters typed with no tick between them
  // Keys of a password were left out: the ticks they took, and whether any.
  bool leftOut_ = false;
  std::uint32_t leftOutTicks_ = 0;
};

}  // namespace kestran::common
