#pragma once
// The speaker and the bell through an SDL audio device. The device (and
// SDL's audio drivers) are started when something first sounds. After a
// second of silence the device is held: its lock is kept, so that SDL's audio
// thread waits on it (no processor, no wake-ups, the device starved of
// samples, which is silence) until the next sound lets it go. Closing it
// instead would end the thread and start another for each sound: a thread's
// end runs the C library's clean-up of its resolver and RPC state, whose
// pages (some 140 KiB of its code) then stay resident for the session. The
// device is closed with the host. Without an audio device everything stays
// silent and nothing is reported.
#include <SDL.h>

#include <atomic>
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
  // Holds the device once it has been silent for a while.
  void Idle(std::int64_t nowNs);

  bool Held() const { return held_; }
  // The buffers the audio thread has asked for since the device opened.
  std::uint64_t BuffersFilled() const { return buffersFilled_.load(std::memory_order_relaxed); }

 private:
  bool Open();
  void Close();
  void Hold();
  void Resume();
  static void Callback(void* self, Uint8* stream, int length);

  bool subsystem_ = false;
  bool unavailable_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<ToneGenerator> generator_;
  std::int64_t silentSinceNs_ = -1;
  bool held_ = false;
  std::atomic<std::uint64_t> buffersFilled_{0};
};

}  // namespace kestran::sdl
