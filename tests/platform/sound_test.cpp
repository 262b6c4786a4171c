/*
 * Plays tones and the bell on a simulated machine and judges them by what the recording host
 * noted: speaker changes with their tick and divisor, idle calls and bell rings. Every test gets a
 * new rig. A tone that sounds has to leave exactly two speaker records, on and then off, with the
 * wait between them.
 */
#include "platform/sound.h"

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace kestran::testing {
namespace {

class SoundTest : public ::testing::Test {
 protected:
  ServicesRig rig;
};

TEST_F(SoundTest, ToneBelowThirtySevenHertzIsSilentAndDoesNotWait) {
  for (const std::int16_t frequency : {std::int16_t{36}, std::int16_t{1}, std::int16_t{0}}) {
    Tone(rig.state, frequency, 5);
    EXPECT_TRUE(rig.host.speaker.empty()) << frequency;
    EXPECT_EQ(rig.host.idleCalls, 0) << frequency;
  }
}

TEST_F(SoundTest, ToneSoundsForItsTicksWithTheShellsDivisor) {
  struct Case {
    std::int16_t frequency;
    std::int16_t ticks;
    // The fraction is dropped: 1,190,000 / 1200 is 991.67 and gives 991.
    std::uint16_t divisor;  // 1,190,000 / frequency
  };
  const Case cases[] = {
      {37, 2, 32162},
      {1200, 1, 991},
      {-1, 3, 18},  // the frequency is an unsigned word: 65535 Hz
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    // The cases share one rig, so old records have to go before entries 0 and 1 can belong to this
    // tone.
    rig.host.speaker.clear();
    const std::uint32_t start = rig.machine.Ticks();
    Tone(rig.state, c.frequency, c.ticks);
    ASSERT_EQ(rig.host.speaker.size(), 2u);
    EXPECT_TRUE(rig.host.speaker[0].on);
    EXPECT_EQ(rig.host.speaker[0].divisor, c.divisor);
    EXPECT_EQ(rig.host.speaker[0].tick, start);
    EXPECT_FALSE(rig.host.speaker[1].on);
    EXPECT_EQ(rig.host.speaker[1].tick, start + static_cast<std::uint32_t>(c.ticks));
    EXPECT_FALSE(rig.machine.SpeakerOn());
  }
}

TEST_F(SoundTest, ToneOfNoTicksSwitchesOnAndOffAtOnce) {
  Tone(rig.state, 440, 0);
  ASSERT_EQ(rig.host.speaker.size(), 2u);
  EXPECT_EQ(rig.host.speaker[0].tick, rig.host.speaker[1].tick);
  EXPECT_EQ(rig.host.idleCalls, 0);
}

TEST_F(SoundTest, ToneKeepsTheOtherBitsOfPort61) {
  // Bits 0 and 1, which drive the PC speaker, are clear here, so the tone has to set them and
  // clear them again without touching bits 2 and 3.
  rig.machine.Out(0x61, 0x0C);
  Tone(rig.state, 1200, 1);
  EXPECT_EQ(rig.machine.In(0x61), 0x0C);
}

TEST_F(SoundTest, BeepRingsTheConsoleBellWithoutTheSpeaker) {
  Beep(rig.state);
  EXPECT_EQ(rig.host.bells.size(), 1u);
  EXPECT_TRUE(rig.host.speaker.empty());
}

}  // namespace
}  // namespace kestran::testing
