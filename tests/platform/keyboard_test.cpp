/*
 * Checks reading, peeking, counting, flushing and stuffing of keys against the machine's keyboard,
 * whose keys lie in the ring in the BIOS data area and, once that is full, in a queue behind it.
 * Tests feed keys in through the keyboard itself or write head, tail and slots directly, then
 * compare service results with the raw words. The ring has sixteen two-byte slots from 1Eh to 3Ch,
 * but holds at most fifteen keys, because equal head and tail mean empty. Draining the keys
 * removes them, so it comes after the checks on head, tail and count.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services_fixture.h"

namespace kestran::testing {
namespace {

using Words = std::vector<std::uint16_t>;

class KeyboardTest : public ::testing::Test {
 protected:
  // The word is a BIOS keystroke: scan code in the high byte, character in the low byte.
  void Press(std::uint16_t word) { rig.machine.Keyboard().KeyPressed(word); }
  // Every key the next reader would receive, in order (removes them).
  Words Remaining() { return rig.machine.Keyboard().TakeAllKeys(); }

  ServicesRig rig;
};

TEST_F(KeyboardTest, ReadKeyDiscardsWaitingKeysAndReturnsTheNextPress) {
  Press(0x1E61);  // a
  Press(0x3062);  // b
  Press(0x2E63);  // c
  // `call` counts from 0, so x arrives during the third wait, which is why three idle calls are
  // expected. Had a waiting key been accepted, ReadKey would have returned 'a' without waiting at
  // all.
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int call) {
    machine.AdvanceTicks(1);
    if (call == 2) machine.Keyboard().KeyPressed(0x2D78);  // x
  };
  EXPECT_EQ(ReadKey(rig.state), 'x');
  EXPECT_EQ(rig.host.idleCalls, 3);
  for (pc::WaitKind kind : rig.host.kinds) EXPECT_EQ(kind, pc::WaitKind::Input);
  EXPECT_EQ(KeysWaiting(rig.state), 0);
}

TEST_F(KeyboardTest, ReadKeyAlsoDiscardsKeysWaitingBehindAFullRing) {
  for (int i = 0; i < 20; ++i) Press(0x1E61);  // 15 in the ring, 5 behind it
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int call) {
    // Enter comes in the first wait. If only the ring were emptied, one of the five held-back keys
    // would move up and be returned in its place.
    if (call == 0) machine.Keyboard().KeyPressed(0x1C0D);
  };
  EXPECT_EQ(ReadKey(rig.state), keys::kEnter);
  EXPECT_TRUE(Remaining().empty());
}

TEST_F(KeyboardTest, KeyCodesOfStoredWords) {
  struct Case {
    std::uint16_t stored;
    KeyCode expected;
  };
  // A character byte of 0 or E0h with a scan code marks an extended key, so 48E0h and 4800h are
  // both the up arrow. With scan code 0 the character counts as it is: 00FFh is 255. Alt+Esc shows
  // the form of extended codes: scan code 01h becomes -1.
  const Case cases[] = {
      {0x3B00, keys::kF1},     {0x48E0, keys::kUp},      {0x4BE0, keys::kLeft},
      {0x4DE0, keys::kRight},  {0x50E0, keys::kDown},    {0x47E0, keys::kHome},
      {0x4FE0, keys::kEnd},    {0x49E0, keys::kPgUp},    {0x51E0, keys::kPgDn},
      {0x4800, keys::kUp},     {0x2E00, keys::kAltC},    {0x1100, keys::kAltW},
      {0x1C0D, keys::kEnter},  {0x011B, keys::kEsc},     {0x0E08, keys::kBackspace},
      {0x0F09, keys::kTab},    {0x3920, keys::kSpace},   {0x1E61, 'a'},
      {0x0E7F, 127},           {0x0082, 130},            {0x00FF, 255},
      {0x01F0, -1},  // Alt+Esc: a grey-key character reported as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Head and tail one slot apart make the word stored at 30h the only key, without passing it
    // through the keyboard.
    rig.SetHeadTail(0x0030, 0x0032);
    rig.machine.Write16(pc::kBiosDataSegment, 0x0030, c.stored);
    EXPECT_EQ(PeekKey(rig.state), c.expected);
    EXPECT_EQ(rig.Head(), 0x0030) << "PeekKey leaves the key in the buffer";
    EXPECT_EQ(KeysWaiting(rig.state), 1);
  }
}

TEST_F(KeyboardTest, PeekKeyWithNothingWaitingIsZero) {
  rig.SetHeadTail(0x0024, 0x0024);
  EXPECT_EQ(PeekKey(rig.state), keys::kNone);
}

TEST_F(KeyboardTest, KeysWaitingCountsAroundTheRing) {
  struct Case {
    std::uint16_t head, tail;
    std::int16_t expected;
  };
  // The count is the distance from head to tail, modulo the ring's 20h bytes, halved. From 3Ah to
  // 22h that is -18h, or 8 after wrapping: four keys. From 20h to 1Eh it is 1Eh: fifteen.
  const Case cases[] = {
      {0x003A, 0x0022, 4}, {0x001E, 0x001E, 0}, {0x0030, 0x0030, 0}, {0x001E, 0x003C, 15},
      {0x0020, 0x001E, 15}, {0x003C, 0x001E, 1}, {0x0022, 0x0028, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.head << " " << c.tail);
    rig.SetHeadTail(c.head, c.tail);
    EXPECT_EQ(KeysWaiting(rig.state), c.expected);
  }
}

TEST_F(KeyboardTest, FlushKeyboardEmptiesTheRingAndWhatWaitsBehindIt) {
  for (int i = 0; i < 18; ++i) Press(0x1E61);
  FlushKeyboard(rig.state);
  EXPECT_EQ(rig.Head(), 0x001E);
  EXPECT_EQ(rig.Tail(), 0x001E);
  EXPECT_TRUE(rig.machine.InterruptsEnabled());
  // A released time slice is a chance for held-back keys to move into the ring, so a queue that
  // was not emptied would show up here.
  rig.machine.ReleaseTimeSlice(pc::WaitKind::Input);
  EXPECT_EQ(KeysWaiting(rig.state), 0) << "no held-back key may reach the ring later";
}

TEST_F(KeyboardTest, StuffKeyboardPutsACommandAtTheStartOfTheRing) {
  Press(0x1E61);
  Press(0x1E61);
  Press(0x1E61);
  rig.SetHeadTail(0x0034, rig.Tail());  // the old contents lie elsewhere in the ring
  // Each character is stored as a word with scan code 0, so D becomes 0044h. Head and tail restart
  // at the ring's first slot wherever they were: four words from 1Eh put the tail at 26h.
  StuffKeyboard(rig.state, "DIR\r");
  EXPECT_EQ(rig.Head(), 0x001E);
  EXPECT_EQ(rig.Tail(), 0x0026);
  EXPECT_EQ(KeysWaiting(rig.state), 4);
  EXPECT_EQ(rig.Slot(0x001E), 0x0044);
  EXPECT_EQ(rig.Slot(0x0020), 0x0049);
  EXPECT_EQ(rig.Slot(0x0022), 0x0052);
  EXPECT_EQ(rig.Slot(0x0024), 0x000D);
  EXPECT_TRUE(rig.machine.InterruptsEnabled());
  EXPECT_EQ(Remaining(), (Words{'D', 'I', 'R', '\r'}));
}

TEST_F(KeyboardTest, StuffKeyboardHandsOverSixteenKeysInOrderWithoutWritingPastTheRing) {
  // What follows the ring in the BIOS data area must survive.
  for (std::uint16_t offset = pc::kKeyboardRingEnd; offset < 0x0048; ++offset) {
    // Marker bytes: a sixteenth or later word stored past the ring's end would overwrite them.
    rig.machine.Write8(pc::kBiosDataSegment, offset, 0xA5);
  }
  const std::string command = "ABCDEFGHIJKLMNO\r";
  StuffKeyboard(rig.state, command);
  EXPECT_EQ(rig.Head(), 0x001E);
  // Fifteen keys bring the tail to 3Ch. Storing the sixteenth too would wrap it to 1Eh, equal to
  // the head, and the full ring would count as empty; so that key waits behind until a reader
  // makes room.
  EXPECT_EQ(rig.Tail(), 0x003C);
  EXPECT_EQ(KeysWaiting(rig.state), 15);
  for (std::uint16_t offset = pc::kKeyboardRingEnd; offset < 0x0048; ++offset) {
    EXPECT_EQ(rig.machine.Read8(pc::kBiosDataSegment, offset), 0xA5) << offset;
  }
  // A reader of the keyboard gets all sixteen in order.
  std::string typed;
  for (std::size_t i = 0; i < command.size(); ++i) {
    typed += static_cast<char>(rig.machine.Keyboard().GetKeystroke() & 0xFF);
  }
  EXPECT_EQ(typed, command);
  EXPECT_EQ(KeysWaiting(rig.state), 0);
}

TEST_F(KeyboardTest, StuffKeyboardTurnsANulAndItsByteIntoOneExtendedKey) {
  // The length is given because the text contains NULs, which would end it early. The literal is
  // split since the A would otherwise be read as a third hex digit of \x3B.
  StuffKeyboard(rig.state, std::string("\0\x3B" "A\0\x48", 5));
  EXPECT_EQ(rig.Tail(), 0x0024);
  EXPECT_EQ(PeekKey(rig.state), keys::kF1);
  EXPECT_EQ(Remaining(), (Words{0x3B00, 'A', 0x4800}));
}

TEST_F(KeyboardTest, StuffKeyboardCountsExtendedKeysAsOneTowardsTheRing) {
  // Fifteen keys in thirty bytes still fit the ring.
  std::string keys;
  for (int i = 0; i < 15; ++i) keys += std::string("\0\x3B", 2);
  StuffKeyboard(rig.state, keys);
  // Fifteen words from 1Eh end at 3Ch. Counting bytes instead of keys would make thirty and hold
  // half of them back.
  EXPECT_EQ(rig.Tail(), 0x003C);
  EXPECT_EQ(Remaining(), Words(15, 0x3B00));
}

TEST_F(KeyboardTest, StuffKeyboardDropsANulWithNothingAfterIt) {
  StuffKeyboard(rig.state, std::string("A\0", 2));
  // Only the A is stored, so the tail moves by one slot; a lone NUL must not become a key word of
  // zero.
  EXPECT_EQ(rig.Tail(), 0x0020);
  EXPECT_EQ(Remaining(), Words{'A'});
}

TEST_F(KeyboardTest, StuffKeyboardReplacesKeysThatWaitedBehindTheRing) {
  for (int i = 0; i < 20; ++i) Press(0x1E61);
  StuffKeyboard(rig.state, "X");
  EXPECT_EQ(Remaining(), Words{'X'});
}

TEST_F(KeyboardTest, StuffKeyboardWithNothingLeavesTheBufferAlone) {
  Press(0x1E61);
  StuffKeyboard(rig.state, "");
  // Empty text is not a flush: the key pressed before has to survive with its scan code.
  EXPECT_EQ(Remaining(), Words{0x1E61});
}

TEST_F(KeyboardTest, AltHeldFollowsTheAltFlagAlone) {
  EXPECT_EQ(AltHeld(rig.state), kFalse);
  // Alt is bit 3 of the flag byte. 07h sets the three bits below it, so a test for any nonzero
  // flag would wrongly report Alt here.
  rig.machine.Write8(pc::kBiosDataSegment, pc::kKeyboardFlags, 0x07);  // shifts and Ctrl
  EXPECT_EQ(AltHeld(rig.state), kFalse);
  rig.machine.Keyboard().AltPressed();
  EXPECT_EQ(AltHeld(rig.state), kTrue);
  rig.machine.Keyboard().AltReleased();
  EXPECT_EQ(AltHeld(rig.state), kFalse);
}

}  // namespace
}  // namespace kestran::testing
