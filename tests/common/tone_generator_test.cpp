// The speaker's square wave: its frequency from the timer's divisor, its
// length in PC time however late it is played, the bell, and silence.
#include "hosts/common/tone_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestran::common {
namespace {

constexpr int kRate = 48000;

std::vector<std::int16_t> Play(ToneGenerator& generator, std::size_t count) {
  std::vector<std::int16_t> samples(count, 123);
  generator.Fill(samples);
  return samples;
}

// Samples until the sound stops (the generator's length, not the buffer's).
std::size_t Sounding(const std::vector<std::int16_t>& samples) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) last = i + 1;
  }
  return last;
}

// Periods per second, from the rising edges.
double MeasuredFrequency(const std::vector<std::int16_t>& samples, std::size_t count) {
  int rises = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (samples[i - 1] < 0 && samples[i] > 0) ++rises;
  }
  return rises * static_cast<double>(kRate) / static_cast<double>(count);
}

TEST(SpeakerFrequencyTest, IsTheTimersInputClockOverTheDivisor) {
  EXPECT_NEAR(SpeakerFrequency(991), 1204.02, 0.01);  // the shell's 1200 Hz tone (1,190,000 / 1200)
  EXPECT_NEAR(SpeakerFrequency(32161), 37.10, 0.01);
  EXPECT_NEAR(SpeakerFrequency(0), 18.2065, 0.001);   // 0 counts as 65536
}

TEST(ToneGeneratorTest, SoundsASquareWaveOfTheFrequency) {
  ToneGenerator generator(kRate);
  generator.SpeakerOn(SpeakerFrequency(991));
  const std::vector<std::int16_t> samples = Play(generator, kRate);
  EXPECT_NEAR(MeasuredFrequency(samples, samples.size()), 1204.0, 2.0);
  for (std::int16_t sample : samples) EXPECT_EQ(std::abs(sample), ToneGenerator::kAmplitude);
}

TEST(ToneGeneratorTest, ATonePlayedLateKeepsItsLengthInPcTime) {
  // One tick on and off before the audio device asked for a sample.
  ToneGenerator generator(kRate);
  generator.SpeakerOn(1200);
  generator.SpeakerOff(0.0549);
  const std::vector<std::int16_t> samples = Play(generator, kRate / 2);
  EXPECT_NEAR(static_cast<double>(Sounding(samples)), 0.0549 * kRate, 30.0);
  EXPECT_TRUE(generator.Silent());
}

TEST(ToneGeneratorTest, ATonePlayedAsItHappensStopsWhenSwitchedOff) {
  ToneGenerator generator(kRate);
  generator.SpeakerOn(1000);
  const std::vector<std::int16_t> first = Play(generator, 2400);
  EXPECT_EQ(Sounding(first), 2400u);
  // Switched off after 0.04 s, of which 0.05 s have already played.
  generator.SpeakerOff(0.04);
  EXPECT_EQ(Sounding(Play(generator, 2400)), 0u);
}

TEST(ToneGeneratorTest, ANewDivisorWhileOnChangesThePitchOfTheSameTone) {
  ToneGenerator generator(kRate);
  generator.SpeakerOn(500);
  generator.SpeakerOn(2000);
  generator.SpeakerOff(0.5);
  const std::vector<std::int16_t> samples = Play(generator, kRate);
  EXPECT_NEAR(static_cast<double>(Sounding(samples)), 0.5 * kRate, 2.0);
  EXPECT_NEAR(MeasuredFrequency(samples, kRate / 2), 2000.0, 4.0);
}

TEST(ToneGeneratorTest, TheBellIsAShortBeepAndThenSilence) {
  ToneGenerator generator(kRate);
  EXPECT_TRUE(generator.Silent());
  generator.Bell();
  const std::vector<std::int16_t> samples = Play(generator, kRate);
  EXPECT_NEAR(static_cast<double>(Sounding(samples)), ToneGenerator::kBellSeconds * kRate, 2.0);
  EXPECT_NEAR(MeasuredFrequency(samples, Sounding(samples)), ToneGenerator::kBellFrequency, 10.0);
  EXPECT_TRUE(generator.Silent());
  EXPECT_EQ(Sounding(Play(generator, 100)), 0u);
}

}  // namespace
}  // namespace kestran::common
