// The speaker's audio device on SDL's dummy audio driver: after half a second
// of silence, counted from when the sound ran out, it is closed (no audio
// thread, nothing for the sound server to play), the next sound opens it
// again, and a sound that goes on keeps it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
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

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The host's looks at the device, on real time, until it closes; the time
// that took.
std::int64_t RunUntilClosed(AudioOutput& audio) {
  const std::int64_t start = NowNs();
  EXPECT_TRUE(WaitFor([&] {
    audio.Idle(NowNs());
    return !audio.DeviceOpen();
  }));
  return NowNs() - start;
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

TEST_P(NextSoundTest, SilenceClosesTheDeviceAndTheNextSoundOpensIt) {
  AudioOutput audio;
  audio.Bell();
  ASSERT_TRUE(audio.DeviceOpen());
  // The bell is played out (0.15 s), then half a second of silence closes the
  // device: well before two seconds have passed.
  const std::int64_t closedAfterNs = RunUntilClosed(audio);
  EXPECT_GE(closedAfterNs, 500'000'000);
  EXPECT_LE(closedAfterNs, 2'000'000'000);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio drivers were left running";

  GetParam().sound(audio);
  EXPECT_TRUE(audio.DeviceOpen());
  audio.SpeakerOff(0.01);
  RunUntilClosed(audio);
  EXPECT_FALSE(audio.DeviceOpen());
}

INSTANTIATE_TEST_SUITE_P(Sounds, NextSoundTest,
                         testing::Values(NextSound{"Bell", [](AudioOutput& audio) { audio.Bell(); }},
                                         NextSound{"SpeakerOn", [](AudioOutput& audio) { audio.SpeakerOn(1200); }}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AudioOutputTest, TheSilenceCountsFromItsStartNotFromTheHostsFirstLook) {
  // A host busy drawing looks at the device only a second after the bell:
  // the silence began long before, and that first look closes the device.
  AudioOutput audio;
  audio.Bell();
  ASSERT_TRUE(audio.DeviceOpen());
  std::this_thread::sleep_for(1s);
  audio.Idle(NowNs());
  EXPECT_FALSE(audio.DeviceOpen());
}

TEST_F(AudioOutputTest, ASoundingDeviceStaysOpen) {
  AudioOutput audio;
  audio.SpeakerOn(440);  // until switched off
  for (std::int64_t nowNs = 0; nowNs <= 3'000'000'000; nowNs += 100'000'000) audio.Idle(nowNs);
  EXPECT_TRUE(audio.DeviceOpen());
}

}  // namespace
}  // namespace kestran::sdl
