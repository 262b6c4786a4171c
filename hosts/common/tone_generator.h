#pragma once
// The PC speaker as sound samples: a square wave at 1,193,182 / divisor Hz
// while the speaker is on, and the bell as a short beep. A tone keeps the
// length the shell gave it in timer ticks even when the audio device plays
// it later than it was switched on.
#include <cstdint>
#include <deque>
#include <span>

namespace kestran::common {

inline constexpr double kTimerInputHz = 1193182.0;

// The frequency the timer's channel 2 makes with this divisor (0 counts as 65536).
double SpeakerFrequency(std::uint16_t divisor);

class ToneGenerator {
 public:
  explicit ToneGenerator(int sampleRate) : sampleRate_(sampleRate) {}

  // The speaker was switched on (or its divisor changed while on).
  void SpeakerOn(double frequency);
  // The speaker was switched off after sounding `seconds` of PC time.
  void SpeakerOff(double seconds);
  // The console bell.
  void Bell();
  bool Silent() const { return segments_.empty(); }

  // The next samples; silence where nothing sounds.
  void Fill(std::span<std::int16_t> out);

  static constexpr double kBellFrequency = 896.0;
  static constexpr double kBellSeconds = 0.15;
  static constexpr std::int16_t kAmplitude = 4000;

 private:
  struct Segment {
    double frequency = 0;
    std::int64_t samplesLeft = -1;  // -1: until the speaker is switched off
    std::int64_t played = 0;
  };

  int sampleRate_;
  std::deque<Segment> segments_;
  double phase_ = 0;  // 0..1 through the wave's period
};

}  // namespace kestran::common
