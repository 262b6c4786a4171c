#pragma once
// The one door between the virtual PC and the host that drives it. The PC calls
// the host; the host feeds input and time back through Machine's ...Key,
// Mouse..., AdvanceTicks calls.
#include <cstdint>
#include <span>
#include <string_view>

namespace kestran::pc {

class Machine;

// The quiet ticks of a wait that watches no tick (see Machine::QuietTicks).
inline constexpr std::uint32_t kNoTickWatched = 0xFFFFFFFFu;

// Why the shell gave up its time slice.
enum class WaitKind {
  Input,  // waiting for a key or the mouse (the input wait, ReadKey, pauses)
  Time,   // waiting for the tick counter to move (WaitTicks)
};

// The one rule for input and time, which both hosts and the recorder follow:
// - The next input is given when the shell next looks for input and finds
//   nothing new waiting (no key in the ring or behind it, no change of the
//   mouse that no look at the mouse has seen yet), once it has waited since
//   the last input was given (so it has acted on it: a look at the keyboard
//   right after a look at the mouse that saw a click takes nothing). A look
//   at the keyboard takes a key (or the Alt key); a look at the mouse takes a
//   pointer move or a button; a shell waiting for input takes anything. So
//   each input is seen after the one before it has been acted on, and none is
//   lost to the flushing of typed-ahead keys.
// - Time moves only while the shell waits, one tick at a time (or, over
//   the quiet ticks of a wait, as many at once as if one at a time).
// - A shell waiting on the clock with nothing new waiting is ready too, but
//   takes no input there (a tape may begin a `wait` at such a point).
enum class ReadyPoint {
  KeyboardLook,  // INT 16h AH=01h, the ring's head and tail read
  MouseLook,     // INT 33h functions 03h and 05h
  InputWait,     // the shell waits for input
  TimeWait,      // the shell waits for the tick counter
};

// What a piece of input is, for the rule above.
enum class InputKind { Key, Mouse };

// Whether input of this kind is given at this point.
constexpr bool PointTakes(ReadyPoint point, InputKind kind) {
  switch (point) {
    case ReadyPoint::KeyboardLook: return kind == InputKind::Key;
    case ReadyPoint::MouseLook: return kind == InputKind::Mouse;
    case ReadyPoint::InputWait: return true;
    case ReadyPoint::TimeWait: return false;
  }
  return false;
}

// Where a completed line of BIOS text output was written.
enum class ScreenMode { Text, Graphics };

class HostPort {
 public:
  virtual ~HostPort() = default;

  // The shell is ready for the next input at this point (see ReadyPoint).
  // The host gives at most one input that the point takes, through the
  // machine's keyboard and mouse, and says whether it gave one.
  virtual bool NextInput(Machine& machine, ReadyPoint point) {
    (void)machine, (void)point;
    return false;
  }

  // The shell waits and no input was given. The host lets time pass (at most
  // one tick) and presents the screen; it may also return at once when input
  // has come in, which the shell's next look or wait then takes. When the
  // machine's QuietTicks() is more than one, the shell shows and does nothing
  // new until that many ticks have passed (unless input comes, for an input
  // wait; a wait on the clock looks at no input before its end): the host may
  // let up to that many pass in one call, as if given one a wait.
  virtual void Idle(Machine& machine, WaitKind kind) = 0;

  // A line of text-mode (or graphics-mode BIOS) output has been completed,
  // with the attribute of each character.
  virtual void TextLine(std::string_view text, std::span<const std::uint8_t> attributes, ScreenMode mode) {
    (void)text, (void)attributes, (void)mode;
  }

  // Characters written to the DOS console (standard output) other than the bell.
  virtual void ConsoleWrite(std::string_view text) { (void)text; }

  // Characters written to DOS standard error (handle 2): a fatal message,
  // which a host also gives its own standard error where its standard output
  // is not a terminal (a supervisor's log sees it).
  virtual void ErrorWrite(std::string_view text) { (void)text; }

  // The console bell (DOS console output of character 7).
  virtual void Bell(Machine& machine) { (void)machine; }

  // The speaker was switched on, sounding at the timer's divisor.
  virtual void SpeakerStarted(Machine& machine, std::uint16_t divisor) { (void)machine, (void)divisor; }
  // The speaker was switched off.
  virtual void SpeakerStopped(Machine& machine) { (void)machine; }

  // A drawing operation put an image into video memory (lets a window host
  // pace and show animations).
  virtual void ImagePut(Machine& machine) { (void)machine; }
};

}  // namespace kestran::pc
