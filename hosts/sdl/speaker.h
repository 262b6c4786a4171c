#pragma once
// The PC's speaker and bell in the window host: what the shell sounds is
// noted as it happens (and written to the sound log, one line a tone or
// bell), and played on the audio device when the host next settles, before
// it sleeps.
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "hosts/sdl/audio_output.h"

namespace kestran::sdl {

class Speaker {
 public:
  explicit Speaker(std::ostream* soundLog) : soundLog_(soundLog) {}

  void Bell(std::uint32_t tick);
  void Started(std::uint32_t tick, std::uint16_t divisor);
  void Stopped(std::uint32_t tick);

  // Plays what was noted, and closes the audio device after a while of silence.
  void Play(std::int64_t nowNs);
  // The audio device is open: the host looks at it often, so that it is
  // closed soon after the silence begins.
  bool DeviceOpen() const { return audio_.DeviceOpen(); }
  std::int64_t CloseDueNs() { return audio_.CloseDueNs(); }

 private:
  enum class Kind { On, Off, Bell };
  struct Sound {
    Kind kind;
    double value;  // frequency (On) or length in seconds (Off)
  };

  std::ostream* soundLog_;
  AudioOutput audio_;
  std::vector<Sound> sounds_;
  std::optional<std::uint32_t> toneStartTick_;
  std::uint16_t toneDivisor_ = 0;
};

}  // namespace kestran::sdl
