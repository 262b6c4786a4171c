#include "platform/sound.h"

#include "pc/machine.h"
#include "platform/timer.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::uint16_t kTimerCommandPort = 0x43;
constexpr std::uint16_t kChannel2Port = 0x42;
constexpr std::uint16_t kSpeakerPort = 0x61;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr std::uint8_t kSpeakerBits = 0x03;         // timer gate and speaker data
constexpr std::uint16_t kLowestFrequency = 37;
// Slightly below the timer's 1,193,182 Hz input clock, so tones come out
// about 0.27% high; kept as the shell has always sounded.
constexpr std::uint32_t kDivisorClock = 1190000;
constexpr std::uint8_t kBell = 7;
}  // namespace

void Tone(ShellState& state, std::int16_t frequency, std::int16_t ticks) {
  pc::Machine& machine = *state.machine;
  machine.Out(kTimerCommandPort, kChannel2SquareWave);
  const auto hertz = static_cast<std::uint16_t>(frequency);
  if (hertz < kLowestFrequency) return;
  // At 37 Hz and above the divisor fits in 16 bits.
  const auto divisor = static_cast<std::uint16_t>(kDivisorClock / hertz);
  machine.Out(kChannel2Port, static_cast<std::uint8_t>(divisor & 0xFF));
  machine.Out(kChannel2Port, static_cast<std::uint8_t>(divisor >> 8));
  machine.Out(kSpeakerPort, static_cast<std::uint8_t>(machine.In(kSpeakerPort) | kSpeakerBits));
  WaitTicks(state, ticks);
  machine.Out(kSpeakerPort, static_cast<std::uint8_t>(machine.In(kSpeakerPort) & ~kSpeakerBits));
}

void Beep(ShellState& state) { state.machine->DosServices().DirectConsoleOutput(kBell); }

}  // namespace kestran
