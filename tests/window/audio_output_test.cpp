// The speaker's audio device on SDL's dummy audio driver: after a second of
// silence its thread is held (it fills no buffer, so it neither runs nor
// wakes), the next sound lets it go, and the device closes while held.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "hosts/sdl/audio_output.h"

namespace kestran::sdl {
namespace {

using namespace std::chrono_literals;

// Polls `done` for up to five seconds of real time: the audio thread runs
// at its own pace.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Sounds the bell and lets the host's clock run (a tenth of a second a look)
// until the device is held: the bell has been played and a second has passed.
void BellThenSilence(AudioOutput& audio, std::int64_t& nowNs) {
  audio.Bell();
  ASSERT_TRUE(WaitFor([&] {
    audio.Idle(nowNs);
    nowNs += 100'000'000;
    return audio.Held();
  }));
}

class AudioOutputTest : public testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

struct NextSound {
  const char* name;
  void (*sound)(AudioOutput&);
};

class NextSoundTest : public AudioOutputTest, public testing::WithParamInterface<NextSound> {};

TEST_P(NextSoundTest, SilenceHoldsTheAudioThreadUntilTheNextSound) {
  AudioOutput audio;
  std::int64_t nowNs = 0;
  BellThenSilence(audio, nowNs);
  const std::uint64_t filled = audio.BuffersFilled();
  EXPECT_GT(filled, 0U);
  std::this_thread::sleep_for(150ms);  // the dummy driver asks for a buffer every 12 ms
  audio.Idle(nowNs + 5'000'000'000);
  EXPECT_TRUE(audio.Held());
  EXPECT_EQ(audio.BuffersFilled(), filled);

  GetParam().sound(audio);
  EXPECT_FALSE(audio.Held());
  EXPECT_TRUE(WaitFor([&] { return audio.BuffersFilled() > filled; }));
  // Silent again for a second, held again.
  audio.SpeakerOff(0.01);
  EXPECT_TRUE(WaitFor([&] {
    audio.Idle(nowNs);
    nowNs += 100'000'000;
    return audio.Held();
  }));
}

INSTANTIATE_TEST_SUITE_P(Sounds, NextSoundTest,
                         testing::Values(NextSound{"Bell", [](AudioOutput& audio) { audio.Bell(); }},
                                         NextSound{"SpeakerOn", [](AudioOutput& audio) { audio.SpeakerOn(1200); }}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AudioOutputTest, AHeldDeviceCloses) {
  // The thread waits on the lock the host holds: closing lets it go first.
  auto audio = std::make_unique<AudioOutput>();
  std::int64_t nowNs = 0;
  BellThenSilence(*audio, nowNs);
  audio.reset();
  SUCCEED();
}

TEST_F(AudioOutputTest, ASoundingDeviceIsNotHeld) {
  AudioOutput audio;
  audio.SpeakerOn(440);  // until switched off
  for (std::int64_t nowNs = 0; nowNs <= 3'000'000'000; nowNs += 100'000'000) audio.Idle(nowNs);
  EXPECT_FALSE(audio.Held());
}

}  // namespace
}  // namespace kestran::sdl
