/*
 * Exercises the emulated PC as a program would see it: memory through segment and offset, the tick
 * clock with its calendar, the timer and speaker ports, the display status port and the DOS calls.
 * Many tests write through one route and read through another, for instance a DOS vector and the
 * memory words behind it. Where sound, bells or finished lines matter, a recording host is
 * attached and keeps what the machine reports, with the tick for sounds and bells. Other tests run
 * without a host, which the machine must also support.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/fonts.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

// --- Memory ------------------------------------------------------------------

TEST(MachineMemory, TheA000WindowIsTheVgaNotMemory) {
  pc::Machine machine;
  machine.Write8(0xA000, 0x0010, 0x5A);
  // With the adapter as it starts, one written byte reaches the four planes, while the plain
  // memory array below stays untouched.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(machine.VgaAdapter().Plane(p)[0x10], 0x5A) << p;
  EXPECT_EQ(machine.Memory()[0xA0010], 0);
  machine.VgaAdapter().MutablePlane(0)[0xFFFF] = 0x77;
  // AFFF:000F is AFFF0h + 0Fh = AFFFFh, the last byte of the window and so offset FFFFh in the
  // plane. A0F0:F0FF adds up to the same address.
  EXPECT_EQ(machine.Read8(0xAFFF, 0x000F), 0x77) << "the window ends at AFFFFh";
  // The same linear address through another segment.
  EXPECT_EQ(machine.Read8(0xA0F0, 0xF0FF), 0x77);
}

TEST(MachineMemory, RomIsNotWritableButRamAndTheTextBufferAre) {
  pc::Machine machine;
  struct Case {
    std::uint16_t segment, offset;
    bool writable;
  };
  // The rows sit around the borders. BFFF:000F is BFFFFh, the last writable byte before C0000h,
  // and FFFF:000F is FFFFFh, the last byte of the first megabyte.
  const Case cases[] = {
      {0x0040, 0x00F0, true},  {0x9000, 0xFFFF, true},  {0xB000, 0x0000, true},
      {0xB800, 0x7FFF, true},  {0xBFFF, 0x000F, true},  {0xC000, 0x0000, false},
      {0xC000, 0x1000, false}, {0xD000, 0x0010, false}, {0xF000, 0xFA6E, false},
      {0xFFFF, 0x000F, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.segment << ":" << c.offset);
    const std::uint8_t before = machine.Read8(c.segment, c.offset);
    // Flipping the bits makes the value differ from what is there, so a write that is dropped
    // cannot look like one that worked.
    const auto value = static_cast<std::uint8_t>(before ^ 0xFF);
    machine.Write8(c.segment, c.offset, value);
    EXPECT_EQ(machine.Read8(c.segment, c.offset), c.writable ? value : before);
  }
}

TEST(MachineMemory, TheRomFontLiesAtF000FA6E) {
  pc::Machine machine;
  // 128 characters of 8 bytes are 1024 bytes, ending at offset FE6Dh, so the 16-bit offset does
  // not wrap. ASSERT stops at the first wrong byte instead of reporting up to a thousand.
  for (int i = 0; i < 128 * 8; ++i) {
    ASSERT_EQ(machine.Read8(pc::kRomFontSegment, static_cast<std::uint16_t>(pc::kRomFontOffset + i)),
              fonts::kRomFont8x8[i])
        << "byte " << i;
  }
  // Byte j of character c is also at FFA6:(14 + 8c + j).
  EXPECT_EQ(machine.Read8(0xFFA6, 14 + 8 * 'A' + 3), fonts::kRomFont8x8[8 * 'A' + 3]);
}

TEST(MachineMemory, WordsAndDoubleWordsAreLittleEndian) {
  pc::Machine machine;
  // The bytes in memory are 44 33 22 11. The word at offset 1 is therefore made of 33 and 22, read
  // as 0x2233, which also shows that words may start at odd offsets.
  machine.Write32(0x0050, 0x0000, 0x11223344);
  EXPECT_EQ(machine.Read8(0x0050, 0), 0x44);
  EXPECT_EQ(machine.Read8(0x0050, 3), 0x11);
  EXPECT_EQ(machine.Read16(0x0050, 1), 0x2233);
  EXPECT_EQ(machine.Read32(0x0050, 0), 0x11223344u);
}

TEST(MachineMemory, WritingTheTextBufferMovesTheScreenGenerationOn) {
  pc::Machine machine;
  const std::uint64_t before = machine.ScreenGeneration();
  machine.Write8(pc::kTextSegment, 0, 'A');
  // Only growth is required, not a step of one, so the counter may move by more for a single
  // write.
  EXPECT_GT(machine.ScreenGeneration(), before);
}

TEST(MachineStart, TheBiosDataAreaDescribesTheMachine) {
  pc::MachineOptions options;
  // A monochrome card is chosen because its CRT controller is at port 3B4h, while colour cards use
  // 3D4h.
  options.display = pc::DisplayHardware::Mda();
  pc::Machine machine(options);
  EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kCrtControllerPort), 0x3B4);
  EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kKeyboardHead), 0x001E);
  EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kKeyboardTail), 0x001E);
  EXPECT_EQ(machine.VideoModeNumber(), 0x03);
  // Vector 24h is the DOS critical error handler; it must already point somewhere when a program
  // starts.
  const FarAddress critical = machine.DosServices().GetVector(0x24);
  EXPECT_EQ(critical.segment, pc::kDosCriticalHandlerSegment);
  EXPECT_EQ(critical.offset, pc::kDosCriticalHandlerOffset);
}

// --- The clock -----------------------------------------------------------------

pc::DosDate Date(int year, int month, int day) {
  // The weekday is not filled in here. The clock has to work it out from the date, and the tests
  // compare it separately.
  pc::DosDate date;
  date.year = static_cast<std::uint16_t>(year);
  date.month = static_cast<std::uint8_t>(month);
  date.day = static_cast<std::uint8_t>(day);
  return date;
}

TEST(MachineClock, TheTickCounterRestartsAtMidnightAndTheDateMovesOn) {
  pc::Machine machine;
  // Two ticks before midnight: one more tick stays in the same day, and the three after it pass
  // midnight and leave a count of 2.
  machine.SetClock(Date(2024, 3, 15), pc::kTicksPerDay - 2);
  machine.AdvanceTicks(1);
  EXPECT_EQ(machine.Ticks(), pc::kTicksPerDay - 1);
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kMidnightFlag), 0);
  EXPECT_EQ(machine.Today().day, 15);
  machine.AdvanceTicks(3);
  EXPECT_EQ(machine.Ticks(), 2u);
  EXPECT_EQ(machine.Read32(pc::kBiosDataSegment, pc::kTickCounter), 2u);
  // The flag in the BIOS data area is set by the change of day; it was still 0 one tick before
  // midnight.
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kMidnightFlag), 1);
  EXPECT_EQ(machine.Today().day, 16);
  EXPECT_EQ(machine.Today().weekday, 6) << "16 March 2024 is a Saturday";
}

TEST(MachineClock, TheDateMovesOnAcrossMonthsYearsAndLeapDays) {
  struct Case {
    pc::DosDate from;
    pc::DosDate to;
    int weekday;
  };
  // The weekday counts from Sunday as 0. Year 2000 has a 29 February because it divides by 400,
  // and 2100 has none because it divides by 100 only.
  const Case cases[] = {
      {Date(2023, 2, 28), Date(2023, 3, 1), 3},   {Date(2024, 2, 28), Date(2024, 2, 29), 4},
      {Date(2024, 2, 29), Date(2024, 3, 1), 5},   {Date(2000, 2, 28), Date(2000, 2, 29), 2},
      {Date(2100, 2, 28), Date(2100, 3, 1), 1},   {Date(1999, 12, 31), Date(2000, 1, 1), 6},
      {Date(2024, 4, 30), Date(2024, 5, 1), 3},   {Date(2024, 1, 31), Date(2024, 2, 1), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.year << "-" << int{c.from.month} << "-" << int{c.from.day});
    pc::Machine machine;
    // The last tick of the day, so that a single step gives the new date and a count of 0.
    machine.SetClock(c.from, pc::kTicksPerDay - 1);
    machine.AdvanceTicks(1);
    const pc::DosDate today = machine.DosServices().GetDate();
    EXPECT_EQ(today.year, c.to.year);
    EXPECT_EQ(today.month, c.to.month);
    EXPECT_EQ(today.day, c.to.day);
    EXPECT_EQ(today.weekday, c.weekday);
    EXPECT_EQ(machine.Ticks(), 0u);
  }
}

TEST(MachineClock, ALongAdvanceCountsEveryMidnight) {
  pc::Machine machine;
  machine.SetClock(Date(2024, 12, 30), 100);
  // Two whole days and 5 ticks take 30 December to 1 January and the count from 100 to 105. A
  // clock that handled one midnight per call would stop a day short.
  machine.AdvanceTicks(2 * pc::kTicksPerDay + 5);
  EXPECT_EQ(machine.Ticks(), 105u);
  EXPECT_EQ(machine.Today().year, 2025);
  EXPECT_EQ(machine.Today().month, 1);
  EXPECT_EQ(machine.Today().day, 1);
}

TEST(MachineClock, SettingTheClockGivesTheWeekdayAndAValidCount) {
  pc::Machine machine;
  // A count beyond one day is reduced to 7, but the date does not move on: the weekday is still
  // that of 1 January.
  machine.SetClock(Date(1980, 1, 1), pc::kTicksPerDay + 7);
  EXPECT_EQ(machine.Ticks(), 7u);
  EXPECT_EQ(machine.DosServices().GetDate().weekday, 2) << "1 January 1980 is a Tuesday";
}

TEST(MachineClock, DosTimeOfDayFollowsTheTickCounter) {
  struct Case {
    std::uint32_t ticks;
    int hours, minutes, seconds, hundredths;
  };
  // The time is the count scaled so that 1573040 ticks make 24 hours, rounded down to hundredths.
  // 18 ticks are 98.87 hundredths and give 98; 786520 is half a day and gives exactly noon. The
  // last tick of the day stays below 24:00.
  const Case cases[] = {
      {0, 0, 0, 0, 0},        {18, 0, 0, 0, 98},    {19, 0, 0, 1, 4},
      {786520, 12, 0, 0, 0},  {65544, 1, 0, 0, 3},  {pc::kTicksPerDay - 1, 23, 59, 59, 94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    pc::Machine machine;
    machine.SetClock(Date(2024, 1, 1), c.ticks);
    const pc::DosTime time = machine.DosServices().GetTime();
    EXPECT_EQ(time.hours, c.hours);
    EXPECT_EQ(time.minutes, c.minutes);
    EXPECT_EQ(time.seconds, c.seconds);
    EXPECT_EQ(time.hundredths, c.hundredths);
  }
}

TEST(MachineClock, WithoutAHostATimeSliceIsOneTick) {
  pc::Machine machine;
  // Giving up the processor has to move time on even without a host, or a program that waits for
  // the tick count would never finish.
  machine.ReleaseTimeSlice(pc::WaitKind::Input);
  machine.ReleaseTimeSlice(pc::WaitKind::Time);
  EXPECT_EQ(machine.Ticks(), 2u);
}

// --- Timer channel 2 and the speaker -------------------------------------------

TEST(MachineSpeaker, ChannelTwoTakesItsDivisorLowByteThenHighByte) {
  pc::Machine machine;
  // B6h selects channel 2 and says that its divisor follows as low byte, then high byte. DFh and
  // 03h make 03DFh, which is 991.
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 0xDF);
  machine.Out(0x42, 0x03);
  EXPECT_EQ(machine.TimerDivisor(), 991);
  // A new command byte starts again with the low byte.
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 0x34);
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 0x12);
  machine.Out(0x42, 0x80);
  // The 34h sent before the second command does not count: had it been kept as the low byte, the
  // result would not be 8012h.
  EXPECT_EQ(machine.TimerDivisor(), 0x8012);
}

TEST(MachineSpeaker, ChannelTwoByteModesAndOtherChannels) {
  pc::Machine machine;
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 0x22);
  machine.Out(0x42, 0x11);
  // In this mode each byte replaces the low half, so 44h is followed by 55h and the high half
  // stays 11h.
  machine.Out(0x43, 0x96);  // low byte only
  machine.Out(0x42, 0x44);
  machine.Out(0x42, 0x55);
  EXPECT_EQ(machine.TimerDivisor(), 0x1155);
  machine.Out(0x43, 0xA6);  // high byte only
  machine.Out(0x42, 0x66);
  EXPECT_EQ(machine.TimerDivisor(), 0x6655);
  // The command is for channel 0, so the next byte for channel 2 still goes to the high half:
  // 6655h becomes 7755h.
  machine.Out(0x43, 0x36);  // channel 0: channel 2 keeps its mode
  machine.Out(0x42, 0x77);
  EXPECT_EQ(machine.TimerDivisor(), 0x7755);
}

TEST(MachineSpeaker, Port61TellsTheHostWhenTheSpeakerStartsAndStops) {
  pc::Machine machine;
  RecordingHost host(machine);
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 0xDF);
  machine.Out(0x42, 0x03);
  // The speaker sounds only while bits 0 and 1 are both set. Either bit alone must not reach the
  // host.
  machine.Out(0x61, 0x01);  // gate only: silent
  machine.Out(0x61, 0x02);  // data only: silent
  EXPECT_TRUE(host.speaker.empty());
  machine.Out(0x61, 0x4F);
  EXPECT_TRUE(machine.SpeakerOn());
  EXPECT_EQ(machine.In(0x61), 0x4F);
  // Both bits are still set, so this write changes nothing that can be heard and must not add an
  // event.
  machine.Out(0x61, 0x03);  // still on
  machine.AdvanceTicks(2);
  // 4Dh keeps bit 0 but clears bit 1, which stops the sound. The write of 0 after it finds the
  // speaker already off, so two events remain in all.
  machine.Out(0x61, 0x4D);
  EXPECT_FALSE(machine.SpeakerOn());
  machine.Out(0x61, 0x00);
  ASSERT_EQ(host.speaker.size(), 2u);
  EXPECT_TRUE(host.speaker[0].on);
  EXPECT_EQ(host.speaker[0].divisor, 991);
  EXPECT_EQ(host.speaker[0].tick, 0u);
  EXPECT_FALSE(host.speaker[1].on);
  EXPECT_EQ(host.speaker[1].tick, 2u);
}

TEST(MachineSpeaker, ANewDivisorWhileSoundingIsReported) {
  pc::Machine machine;
  RecordingHost host(machine);
  machine.Out(0x43, 0xB6);
  machine.Out(0x42, 0x00);
  machine.Out(0x42, 0x10);
  machine.Out(0x61, 0x03);
  // No new command is needed: after a full pair the next byte is a low byte again. The tone goes
  // from divisor 1000h to 2000h.
  machine.Out(0x42, 0x00);
  machine.Out(0x42, 0x20);
  ASSERT_FALSE(host.speaker.empty());
  // Only the last event is checked, which leaves open whether the low byte alone is reported as
  // well.
  EXPECT_TRUE(host.speaker.back().on);
  EXPECT_EQ(host.speaker.back().divisor, 0x2000);
}

// --- The Hercules retrace bit ---------------------------------------------------

TEST(MachinePorts, OnlyAHerculesCardTogglesBitSevenOfPort3BA) {
  struct Case {
    const char* name;
    pc::DisplayHardware display;
    bool toggles;
  };
  // The three cards that must not toggle matter as much as the one that does, since programs tell
  // a Hercules card from an MDA by watching this bit.
  const Case cases[] = {
      {"hercules", pc::DisplayHardware::Hercules(), true},
      {"mda", pc::DisplayHardware::Mda(), false},
      {"vga", pc::DisplayHardware::Vga(), false},
      {"ega monochrome", pc::DisplayHardware::EgaMonochrome(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::MachineOptions options;
    options.display = c.display;
    pc::Machine machine(options);
    const std::uint8_t first = machine.In(0x3BA) & 0x80;
    int changes = 0;
    std::uint8_t last = first;
    // The clock is not advanced here, so the bit has to change through the reads themselves. 32768
    // samples, counting the first, are taken, and more than 100 changes are asked for without
    // fixing the exact rate.
    for (int read = 1; read < 32768; ++read) {
      const std::uint8_t now = machine.In(0x3BA) & 0x80;
      if (now != last) ++changes;
      last = now;
    }
    if (c.toggles) {
      EXPECT_GT(changes, 100) << "the bit follows the card's vertical retrace";
    } else {
      EXPECT_EQ(changes, 0);
    }
  }
}

// --- DOS -------------------------------------------------------------------------

TEST(MachineDos, DirectConsoleOutputRingsTheBellForCharacterSevenOnly) {
  pc::Machine machine;
  RecordingHost host(machine);
  // Moves the clock off 0 so that the recorded bell shows it carries the current tick.
  machine.AdvanceTicks(42);
  machine.DosServices().DirectConsoleOutput('H');
  machine.DosServices().DirectConsoleOutput(7);
  machine.DosServices().DirectConsoleOutput('i');
  // 87h is 7 with the top bit set. It must not ring, so the character may not be cut to seven bits
  // first.
  machine.DosServices().DirectConsoleOutput(0x87);
  EXPECT_EQ(host.bells, std::vector<std::uint32_t>{42});
}

TEST(MachineDos, ConsoleOutputWithoutAHostGoesNowhere) {
  pc::Machine machine;
  // A copy of the whole first megabyte, taken before the output, to compare with afterwards.
  const std::vector<std::uint8_t> memory(machine.Memory(), machine.Memory() + 0x100000);
  const std::uint64_t generation = machine.ScreenGeneration();
  machine.DosServices().DirectConsoleOutput(7);
  machine.DosServices().DirectConsoleOutput('x');
  // Counted as calls, but nothing is written: not the screen, not memory.
  EXPECT_EQ(machine.DosServices().Calls(pc::dos_function::kDirectConsoleOutput), 2u);
  EXPECT_EQ(machine.ScreenGeneration(), generation);
  EXPECT_TRUE(std::equal(memory.begin(), memory.end(), machine.Memory()));
}

TEST(MachineDos, ExitEndsTheProgramWithItsCodeAndHandsTheUnendedLine) {
  pc::Machine machine;
  RecordingHost host(machine);
  // Leaves a line on the screen without a line end. The host would not get it unless leaving the
  // program handed it over.
  machine.Video().WriteCharacter('Q', 0x07);
  try {
    // Exit leaves by throwing, so the code after the call is reached only when it fails to do so,
    // and FAIL then ends the test.
    machine.DosServices().Exit(4);
    FAIL() << "Exit returned";
  } catch (const pc::ProgramTerminated& ended) {
    EXPECT_EQ(ended.exitCode, 4);
  }
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0], "Q");
}

TEST(MachineDos, VectorsAreStoredAsOffsetThenSegmentAtFourTimesTheirNumber) {
  pc::Machine machine;
  // The address is given as segment, then offset, but memory holds the offset first. Vector 60h
  // lies at 4 * 60h = 180h, with its segment two bytes further.
  machine.DosServices().SetVector(0x60, {0x1234, 0x5678});
  EXPECT_EQ(machine.Read16(0, 0x180), 0x5678);
  EXPECT_EQ(machine.Read16(0, 0x182), 0x1234);
  // Writes the last vector, at 4 * FFh = 3FCh, by hand; GetVector must see it, so the vectors are
  // read from memory and not from a separate copy.
  machine.Write16(0, 0x3FC, 0xBEEF);
  machine.Write16(0, 0x3FE, 0xCAFE);
  const FarAddress last = machine.DosServices().GetVector(0xFF);
  EXPECT_EQ(last.segment, 0xCAFE);
  EXPECT_EQ(last.offset, 0xBEEF);
}

}  // namespace
}  // namespace kestran::testing
