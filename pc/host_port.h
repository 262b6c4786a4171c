#pragma once
// The one door between the virtual PC and the host that drives it. The PC calls
// the host; the host feeds input and time back through Machine's ...Key,
// Mouse..., AdvanceTicks calls.
#include <cstdint>
#include <span>
#include <string_view>

namespace kestran::pc {

class Machine;

// Why the shell gave up its time slice.
enum class WaitKind {
  Input,  // waiting for a key or the mouse (the input wait, ReadKey, pauses)
  Time,   // waiting for the tick counter to move (WaitTicks)
};

// Where a completed line of BIOS text output was written.
enum class ScreenMode { Text, Graphics };

class HostPort {
 public:
  virtual ~HostPort() = default;

  // The shell is idle. The host may deliver input, let time pass and present
  // the screen; it must let at least a little time pass or deliver something
  // when it is called again and again, or the shell waits for ever.
  virtual void Idle(Machine& machine, WaitKind kind) = 0;

  // A line of text-mode (or graphics-mode BIOS) output has been completed,
  // with the attribute of each character.
  virtual void TextLine(std::string_view text, std::span<const std::uint8_t> attributes, ScreenMode mode) {
    (void)text, (void)attributes, (void)mode;
  }

  // Characters written to the DOS console (standard output) other than the bell.
  virtual void ConsoleWrite(std::string_view text) { (void)text; }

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
