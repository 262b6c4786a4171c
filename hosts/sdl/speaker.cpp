/*
 * Queues sounds stamped in PC ticks and hands them to the audio output in order, so a tone's
 * length comes from the PC's clock, not from when Play runs.
 */
#include "hosts/sdl/speaker.h"

#include <cmath>

#include "hosts/common/tick_schedule.h"
#include "hosts/common/tone_generator.h"
#include "pc/addresses.h"

namespace kestran::sdl {

void Speaker::Bell(std::uint32_t tick) {
  sounds_.push_back({Kind::Bell, 0});
  if (soundLog_ != nullptr) *soundLog_ << tick << " bell\n" << std::flush;
}

void Speaker::Started(std::uint32_t tick, std::uint16_t divisor) {
  // A new divisor while a tone sounds keeps the first start tick, so Stopped measures the whole
  // run but logs the last frequency.
  if (!toneStartTick_) toneStartTick_ = tick;
  toneDivisor_ = divisor;
  sounds_.push_back({Kind::On, common::SpeakerFrequency(divisor)});
}

void Speaker::Stopped(std::uint32_t tick) {
  if (!toneStartTick_) return;
  // The tick count restarts each day: from kTicksPerDay - 5 to 3 gives 8 ticks.
  const std::uint32_t length = tick >= *toneStartTick_ ? tick - *toneStartTick_ : tick + pc::kTicksPerDay - *toneStartTick_;
  sounds_.push_back({Kind::Off, static_cast<double>(length) * common::kNanosecondsPerTick / 1e9});
  if (soundLog_ != nullptr) {
    *soundLog_ << *toneStartTick_ << " " << std::lround(common::SpeakerFrequency(toneDivisor_)) << " " << length << "\n"
               << std::flush;
  }
  toneStartTick_.reset();
}

void Speaker::Play(std::int64_t nowNs) {
  for (const Sound& sound : sounds_) {
    switch (sound.kind) {
      case Kind::On: audio_.SpeakerOn(sound.value); break;
      case Kind::Off: audio_.SpeakerOff(sound.value); break;
      case Kind::Bell: audio_.Bell(); break;
    }
  }
  sounds_.clear();
  // Needed even with nothing queued, so that silence can close the device.
  audio_.Idle(nowNs);
}

}  // namespace kestran::sdl
