/*
 * Drives the emulated BIOS keyboard and looks at its ring buffer directly in the BIOS data area.
 * Keys enter through KeyPressed, go into the ring while it has room and otherwise wait behind it
 * in order; taking a key moves the head on and lets a waiting key in. Programs can change head and
 * tail themselves, so the tests do that too. Words stay in the ring as stored and are turned into
 * standard ones when they are checked or taken singly.
 */
#include "pc/keyboard_bios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/machine.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

using Words = std::vector<std::uint16_t>;

// Gives each test a new machine with a recording host, plus short ways to read and set the ring's
// pointers and slots.
class KeyboardBiosTest : public ::testing::Test {
 protected:
  pc::KeyboardBios& Keyboard() { return machine.Keyboard(); }
  std::uint16_t Head() { return machine.Read16(pc::kBiosDataSegment, pc::kKeyboardHead); }
  std::uint16_t Tail() { return machine.Read16(pc::kBiosDataSegment, pc::kKeyboardTail); }
  std::uint16_t Slot(std::uint16_t offset) { return machine.Read16(pc::kBiosDataSegment, offset); }
  // Writes the pointers straight to memory, past the keyboard code, as a running program could.
  // Equal values make the ring empty wherever they point.
  void SetHeadTail(std::uint16_t head, std::uint16_t tail) {
    machine.Write16(pc::kBiosDataSegment, pc::kKeyboardHead, head);
    machine.Write16(pc::kBiosDataSegment, pc::kKeyboardTail, tail);
  }
  // Keys a, b, c, ... as the BIOS stores them (scan codes do not matter here).
  static std::uint16_t Letter(int i) { return static_cast<std::uint16_t>(0x1000 + 'a' + i); }

  // Must stay above host: members are built in the order they are declared, and host is given this
  // machine.
  pc::Machine machine;
  RecordingHost host{machine};
};

TEST_F(KeyboardBiosTest, TheRingStartsEmptyAtItsFirstSlot) {
  EXPECT_EQ(Head(), 0x001E);
  EXPECT_EQ(Tail(), 0x001E);
  EXPECT_FALSE(Keyboard().CheckKeystroke().has_value());
}

TEST_F(KeyboardBiosTest, PutAndTakeWrapAroundAtTheEndOfTheRing) {
  // Slots are two bytes wide and run from 001E to 003C. Starting at 003A leaves two before the
  // end, so the third of the four keys has to go back to 001E.
  SetHeadTail(0x003A, 0x003A);
  for (int i = 0; i < 4; ++i) Keyboard().KeyPressed(Letter(i));
  EXPECT_EQ(Slot(0x003A), Letter(0));
  EXPECT_EQ(Slot(0x003C), Letter(1));
  EXPECT_EQ(Slot(0x001E), Letter(2));
  EXPECT_EQ(Slot(0x0020), Letter(3));
  EXPECT_EQ(Tail(), 0x0022);
  // This word would hold the third key if the tail had run on past 003C.
  EXPECT_EQ(machine.Read16(pc::kBiosDataSegment, pc::kKeyboardRingEnd), 0) << "nothing is written past the ring";

  const std::uint16_t headsAfter[] = {0x003C, 0x001E, 0x0020, 0x0022};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Keyboard().GetKeystroke(), Letter(i));
    EXPECT_EQ(Head(), headsAfter[i]);
  }
  EXPECT_FALSE(Keyboard().CheckKeystroke().has_value());
  EXPECT_EQ(host.idleCalls, 0) << "keys that wait are taken without waiting";
}

TEST_F(KeyboardBiosTest, FifteenKeysFillTheRingAndTheSixteenthWaitsInTheController) {
  // The ring has sixteen slots but holds fifteen keys, because a sixteenth would make tail equal
  // to head, which means empty. After fifteen the tail is at 001E + 30 = 003C.
  for (int i = 0; i < 15; ++i) Keyboard().KeyPressed(Letter(i));
  EXPECT_EQ(Tail(), 0x003C);
  EXPECT_EQ(Keyboard().WaitingKeyCount(), 0u);
  Keyboard().KeyPressed(Letter(15));
  Keyboard().KeyPressed(Letter(16));
  EXPECT_EQ(Tail(), 0x003C) << "a full ring takes no more";
  EXPECT_EQ(Keyboard().WaitingKeyCount(), 2u);

  // Taking a key makes room for the first one that waited.
  EXPECT_EQ(Keyboard().GetKeystroke(), Letter(0));
  // The head moved to 0020, which freed one place: key 15 went into 003C and the tail wrapped to
  // 001E. The ring is full again, so key 16 still waits.
  EXPECT_EQ(Keyboard().WaitingKeyCount(), 1u);
  EXPECT_EQ(Slot(0x003C), Letter(15));
  EXPECT_EQ(Tail(), 0x001E);
  for (int i = 1; i < 17; ++i) EXPECT_EQ(Keyboard().GetKeystroke(), Letter(i)) << i;
  EXPECT_EQ(Keyboard().WaitingKeyCount(), 0u);
}

TEST_F(KeyboardBiosTest, KeysHeldBackKeepTheirPlaceBeforeLaterKeys) {
  for (int i = 0; i < 16; ++i) Keyboard().KeyPressed(Letter(i));
  SetHeadTail(0x001E, 0x001E);  // a program empties the ring by hand
  // The ring has room now, yet this key may not enter it ahead of key 15, which has been waiting
  // since the ring was full.
  Keyboard().KeyPressed(Letter(20));
  EXPECT_EQ(Keyboard().GetKeystroke(), Letter(15));
  EXPECT_EQ(Keyboard().GetKeystroke(), Letter(20));
}

TEST_F(KeyboardBiosTest, GetKeystrokeWaitsThroughTheHostUntilAKeyArrives) {
  // Idle calls are counted from 0, so the key arrives during the third one and the count below is
  // 3.
  host.onIdle = [](pc::Machine& m, pc::WaitKind, int call) {
    if (call == 2) m.Keyboard().KeyPressed(0x1C0D);
  };
  EXPECT_EQ(Keyboard().GetKeystroke(), 0x1C0D);
  EXPECT_EQ(host.idleCalls, 3);
  for (pc::WaitKind kind : host.kinds) EXPECT_EQ(kind, pc::WaitKind::Input);
}

TEST_F(KeyboardBiosTest, StandardWordsOfStoredKeys) {
  struct Case {
    std::uint16_t stored;
    std::uint16_t reported;
  };
  // A low byte of E0h or F0h marks a key without a character and becomes 0, unless the scan code
  // is 0, where it is a real character. A scan code of E0h marks a keypad key and is replaced by
  // that of the matching main key, 1Ch for Enter and 35h for the slash.
  const Case cases[] = {
      {0x48E0, 0x4800},  // grey Up
      {0x53E0, 0x5300},  // grey Del
      {0x8DE0, 0x8D00},  // Ctrl+grey Up
      {0x01F0, 0x0100},  // Alt+Esc
      {0x4CF0, 0x4C00},  // keypad 5
      {0xE00D, 0x1C0D},  // keypad Enter
      {0xE00A, 0x1C0A},  // Ctrl+keypad Enter
      {0xE02F, 0x352F},  // keypad /
      {0x00E0, 0x00E0},  // the character E0h typed with Alt and the keypad
      {0x00F0, 0x00F0},
      {0x3B00, 0x3B00},  // F1
      {0x1E61, 0x1E61},
      {0x2E00, 0x2E00},  // Alt+C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.stored);
    EXPECT_EQ(pc::StandardKeyWord(c.stored), c.reported);
  }
}

TEST_F(KeyboardBiosTest, CheckAndGetReportTheStandardWordButTheRingKeepsTheStoredOne) {
  Keyboard().KeyPressed(0x48E0);
  EXPECT_EQ(Keyboard().CheckKeystroke(), std::optional<std::uint16_t>(0x4800));
  EXPECT_EQ(Head(), 0x001E) << "checking leaves the key";
  EXPECT_EQ(Slot(0x001E), 0x48E0);
  EXPECT_EQ(Keyboard().GetKeystroke(), 0x4800);
}

TEST_F(KeyboardBiosTest, TakeAllKeysGivesTheRingThenTheWaitingKeysAsStored) {
  // Starting near the end makes the stored keys wrap, so they must be gathered in ring order and
  // not in memory order.
  SetHeadTail(0x0038, 0x0038);
  Keyboard().KeyPressed(0x48E0);
  for (int i = 0; i < 16; ++i) Keyboard().KeyPressed(Letter(i));
  // Seventeen keys were pressed and fifteen fit, which leaves letters 14 and 15 waiting.
  ASSERT_EQ(Keyboard().WaitingKeyCount(), 2u);
  Words expected{0x48E0};
  for (int i = 0; i < 16; ++i) expected.push_back(Letter(i));
  // The first word is still 0x48E0; taking the keys together does not turn it into the standard
  // 0x4800.
  EXPECT_EQ(Keyboard().TakeAllKeys(), expected);
  EXPECT_EQ(Head(), Tail());
  EXPECT_EQ(Keyboard().WaitingKeyCount(), 0u);
  EXPECT_TRUE(Keyboard().TakeAllKeys().empty());
}

TEST_F(KeyboardBiosTest, ReplacedWaitingKeysFollowTheRingsKeys) {
  Keyboard().KeyPressed(Letter(0));
  const std::uint16_t behind[] = {Letter(5), Letter(6)};
  // The ring has room, but the replaced keys still come out after the one already in it.
  Keyboard().ReplaceWaitingKeys(behind);
  EXPECT_EQ(Keyboard().TakeAllKeys(), (Words{Letter(0), Letter(5), Letter(6)}));
}

TEST_F(KeyboardBiosTest, AltFlagIsBitThreeAndLeavesTheOtherFlags) {
  // Bit 3 is 0x08, so 0x43 becomes 0x4B. Pressing Alt again must leave it set, so the bit is set
  // and not toggled.
  machine.Write8(pc::kBiosDataSegment, pc::kKeyboardFlags, 0x43);  // Caps Lock and both shifts
  Keyboard().AltPressed();
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kKeyboardFlags), 0x4B);
  Keyboard().AltPressed();
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kKeyboardFlags), 0x4B);
  Keyboard().AltReleased();
  EXPECT_EQ(machine.Read8(pc::kBiosDataSegment, pc::kKeyboardFlags), 0x43);
}

}  // namespace
}  // namespace kestran::testing
