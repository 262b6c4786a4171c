/*
 * Queues tones as segments counted in samples and turns them into a square wave on demand. Speaker
 * and bell calls work from the back of the queue, while Fill plays and removes segments at the
 * front. Nothing here locks, so calls from different threads must be serialised by the caller.
 */
#include "hosts/common/tone_generator.h"

#include <algorithm>
#include <cmath>

namespace kestran::common {

double SpeakerFrequency(std::uint16_t divisor) {
  return kTimerInputHz / (divisor == 0 ? 65536.0 : static_cast<double>(divisor));
}

void ToneGenerator::SpeakerOn(double frequency) {
  if (!segments_.empty() && segments_.back().samplesLeft < 0) {
    segments_.back().frequency = frequency;
    return;
  }
  segments_.push_back({frequency, -1, 0});
}

void ToneGenerator::SpeakerOff(double seconds) {
  // A bell may be queued behind the open tone, so the search passes over segments of fixed length.
  for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) {
    if (it->samplesLeft >= 0) continue;
    const auto length = static_cast<std::int64_t>(std::llround(seconds * sampleRate_));
    // At 44100 Hz, 0.5 s is 22050 samples; with 1000 played, 21050 remain. A tone already played
    // too long gets 0.
    it->samplesLeft = std::max<std::int64_t>(0, length - it->played);
    return;
  }
}

void ToneGenerator::Bell() {
  segments_.push_back({kBellFrequency, static_cast<std::int64_t>(kBellSeconds * sampleRate_), 0});
}

void ToneGenerator::Fill(std::span<std::int16_t> out) {
  std::size_t at = 0;
  while (at < out.size()) {
    if (segments_.empty()) {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), std::int16_t{0});
      phase_ = 0;
      return;
    }
    Segment& segment = segments_.front();
    if (segment.samplesLeft == 0) {
      segments_.pop_front();
      continue;
    }
    std::size_t count = out.size() - at;
    // An open tone (-1) takes the whole rest of the buffer.
    if (segment.samplesLeft > 0) count = std::min(count, static_cast<std::size_t>(segment.samplesLeft));
    const double step = segment.frequency / sampleRate_;
    for (std::size_t i = 0; i < count; ++i) {
      out[at + i] = phase_ < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
      phase_ += step;
      if (phase_ >= 1.0) phase_ -= std::floor(phase_);
    }
    at += count;
    segment.played += static_cast<std::int64_t>(count);
    if (segment.samplesLeft > 0) segment.samplesLeft -= static_cast<std::int64_t>(count);
  }
}

}  // namespace kestran::common
