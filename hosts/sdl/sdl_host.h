#pragma once
// The window host's side of the door to the virtual PC (pc::HostPort): it
// shows the PC's screen in an SDL window, gives the PC the user's keys and
// mouse, real time and sound, and sleeps while the shell waits for nothing.
//
// Time: the PC gets one timer tick per wait of the shell when real time says
// one is due, and the host sleeps until then (or until an event comes).
// Input follows the PC's rule (pc::ReadyPoint), as the headless host's tape
// does: the user's input waits here until the shell looks for input and finds
// nothing new, and then one piece goes in, so that no key is thrown away with
// the keys typed ahead of a read and a recorded session replays headless to
// the same pictures.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/sdl/display_connection.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/host_input.h"
#include "hosts/sdl/key_input.h"
#include "hosts/sdl/put_pacing.h"
#include "hosts/sdl/speaker.h"
#include "hosts/sdl/tape_recorder.h"
#include "hosts/sdl/terminal.h"
#include "hosts/sdl/tick_schedule.h"
#include "hosts/sdl/window_host.h"
#include "hosts/sdl/window_presenter.h"
#include "pc/host_port.h"

namespace kestran::sdl {

class SdlHost : public pc::HostPort {
 public:
  SdlHost(const WindowOptions& options, TapeRecorder* recorder, std::ostream* soundLog);
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;
  ~SdlHost() override;

  bool NextInput(pc::Machine& machine, pc::ReadyPoint point) override;
  void Idle(pc::Machine& machine, pc::WaitKind kind) override;
  void TextLine(std::string_view text, std::span<const std::uint8_t> attributes, pc::ScreenMode mode) override;
  void ConsoleWrite(std::string_view text) override;
  void ErrorWrite(std::string_view text) override;
  void Bell(pc::Machine& machine) override;
  void SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) override;
  void SpeakerStopped(pc::Machine& machine) override;
  void ImagePut(pc::Machine& machine) override;

  // The program has ended: writes the tape's last ticks, and shows in the
  // terminal what the program left on a graphics screen that now closes.
  void Finish(pc::Machine& machine);

  int FramesPresented() const { return presenter_.FramesPresented(); }

  // What the run writes when the window's connection to the display is lost
  // (display_connection.h), watched from the window's opening.
  void OnDisplayLost(std::function<void()> onLost) { onDisplayLost_ = std::move(onLost); }

 private:
  static std::int64_t Now();
  bool UsesTerminalKeys(const pc::Machine& machine) const;
  void EnsureWindow();
  // What the first frame need not wait for, done right after it.
  void AfterFirstFrame();

  // Takes what the window or the terminal has for us, without waiting.
  void Gather(pc::Machine& machine);
  void Handle(const SDL_Event& event);
  // The window's close button, or the window system asked the program to end.
  void CloseAsked();
  void Push(const HostInput& input);
  // Gives one input to the PC; false when it changed nothing.
  bool Apply(pc::Machine& machine, const HostInput& input);
  void GiveTick(pc::Machine& machine, std::uint32_t ticks = 1);
  // A key or a click waits: a paced laying is finished at drawing speed.
  bool InputEndsLaying() const;
  // The picture of a laying so finished, shown before the input is given.
  void ShowHurriedLaying(const pc::Machine& machine);
  // Sleeps until the deadline or until something arrives.
  void Sleep(const pc::Machine& machine, std::int64_t deadlineNs);
  // Before sleeping: the picture, the sounds, the audio device.
  void Settle(pc::Machine& machine, std::int64_t nowNs);
  void PresentIfChanged(const pc::Machine& machine, std::int64_t nowNs);
  void WriteOut(const std::string& text) const;

  WindowOptions options_;
  TapeRecorder* recorder_;

  // Time.
  TickSchedule schedule_;
  std::int64_t startNs_ = 0;
  std::int64_t lastTickWaitNs_ = 0;

  // The window and what it shows.
  WindowPresenter presenter_;
  std::function<void()> onDisplayLost_;
  std::optional<DisplayLossWatch> displayLossWatch_;
  bool afterFirstFrameDone_ = false;
  PutPacing pacing_;
  std::int64_t lastAudioLookNs_ = 0;

  // Input.
  bool quit_ = false;
  std::int64_t lastPumpNs_ = 0;
  std::deque<HostInput> pending_;
  std::vector<HostInput> translated_;
  KeyTranslator keys_;
  Gamepads gamepads_;

  // The terminal.
  bool terminalText_ = false;  // standard output is a terminal
  bool terminalKeys_ = false;  // and standard input too
  TerminalKeys terminal_;
  std::vector<std::string> graphicsLines_;

  Speaker speaker_;
};

}  // namespace kestran::sdl
