#pragma once
// The speaker and the bell through an SDL audio device. The device (and
// SDL's audio drivers) are started when something sounds and closed again
// after half a second of silence, so that an idle shell keeps no audio
// thread and the sound server can suspend its output. Without an audio
// device everything stays silent and nothing is reported.
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "hosts/sdl/tone_generator.h"

namespace kestran::sdl {

class AudioOutput {
 public:
  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput();

  void SpeakerOn(double frequency);
  void SpeakerOff(double seconds);
  void Bell();
  // Closes the device once it has been silent for a while (times on the
  // steady clock, as SteadyNow gives them).
  void Idle(std::int64_t nowNs);
  static std::int64_t SteadyNow();

  // The device is open: something sounds, or did a moment ago.
  bool DeviceOpen() const { return device_ != 0; }
  // When the silence will have lasted long enough for Idle to close the
  // device (steady clock); -1 while something sounds or nothing is open.
  std::int64_t CloseDueNs();

 private:
  bool Start();
  void Close();
  static void Callback(void* self, Uint8* stream, int length);

  bool subsystem_ = false;
  bool unavailable_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<ToneGenerator> generator_;
  // When the sound last ran out, as the audio thread saw it (under the
  // device's lock): the silence is counted from there, however late the
  // host next looks.
  std::int64_t silentSinceNs_ = -1;
};

}  // namespace kestran::sdl
