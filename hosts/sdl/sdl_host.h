#pragma once
// The window host's side of the door to the virtual PC (pc::HostPort): it
// shows the PC's screen in an SDL window, gives the PC the user's keys and
// mouse, real time and sound, and sleeps while the shell waits for nothing.
//
// The input rule, the idle tick loop and the pacing of a wallpaper laying are
// the host kit's (common::RealTimeHost); this host brings the window's
// events, the real clock, the window's picture, its sleep and the speaker.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/common/real_time_host.h"
#include "hosts/common/tape_recorder.h"
#include "hosts/sdl/display_connection.h"
#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/key_input.h"
#include "hosts/sdl/speaker.h"
#include "hosts/sdl/terminal.h"
#include "hosts/sdl/window_options.h"
#include "hosts/sdl/window_presenter.h"

namespace kestran::sdl {

class SdlHost : public common::RealTimeHost {
 public:
  SdlHost(const WindowOptions& options, common::TapeRecorder* recorder, std::ostream* soundLog);
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;
  ~SdlHost() override;

  void TextLine(std::string_view text, std::span<const std::uint8_t> attributes, pc::ScreenMode mode) override;
  void ConsoleWrite(std::string_view text) override;
  void ErrorWrite(std::string_view text) override;
  void Bell(pc::Machine& machine) override;
  void SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) override;
  void SpeakerStopped(pc::Machine& machine) override;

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

  // The door's real-time parts (common::RealTimeHost): the clock, the
  // events, the picture, the sleep.
  std::int64_t NowNs() const override;
  // Takes what the window or the terminal has for us, without waiting.
  void Gather(pc::Machine& machine) override;
  // Before sleeping: the picture, the sounds, the audio device.
  void Settle(pc::Machine& machine, pc::WaitKind kind, std::int64_t nowNs) override;
  // Sleeps until the deadline or until something arrives.
  void SleepUntil(const pc::Machine& machine, std::int64_t deadlineNs) override;
  void Show(const pc::Machine& machine, std::int64_t nowNs) override;
  void PacedFrame(pc::Machine& machine, std::int64_t nowNs) override;
  void WaitBegins(pc::Machine& machine) override;
  void PacedPut(pc::Machine& machine) override;
  void DuringPacedPut(pc::Machine& machine, std::int64_t nowNs) override;
  void Handle(const SDL_Event& event);
  // The window's close button, or the window system asked the program to end.
  void CloseAsked();
  void PresentIfChanged(const pc::Machine& machine, std::int64_t nowNs);
  void WriteOut(const std::string& text) const;

  WindowOptions options_;
  common::TapeRecorder* recorder_;

  // Time.
  std::int64_t startNs_ = 0;

  // The window and what it shows.
  WindowPresenter presenter_;
  std::function<void()> onDisplayLost_;
  std::optional<DisplayLossWatch> displayLossWatch_;
  bool afterFirstFrameDone_ = false;
  std::int64_t lastAudioLookNs_ = 0;

  // Input.
  bool quit_ = false;
  std::int64_t lastPumpNs_ = 0;
  std::vector<common::HostInput> translated_;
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
