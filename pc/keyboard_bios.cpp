/*
 * Moves key words from the host to the shell through two queues: waiting_, and behind it the ring
 * in BIOS memory, whose head and tail live there too. KeyPressed appends to the first and
 * DeliverWaitingKeys shifts words into the second; CheckKeystroke and GetKeystroke read the ring
 * only. Words are stored raw and translated by StandardKeyWord on the way out, except in
 * TakeAllKeys, which returns them as stored.
 */
#include "pc/keyboard_bios.h"

#include "pc/machine.h"

namespace kestran::pc {

namespace {
std::uint16_t NextSlot(std::uint16_t offset) {
  offset = static_cast<std::uint16_t>(offset + 2);
  return offset >= kKeyboardRingEnd ? kKeyboardRingStart : offset;
}
}  // namespace

std::uint16_t StandardKeyWord(std::uint16_t stored) {
  auto character = static_cast<std::uint8_t>(stored & 0xFF);
  auto scan = static_cast<std::uint8_t>(stored >> 8);
  // 48E0h becomes 4800h, but with scan code 0 the character stands for itself and is kept.
  if ((character == 0xE0 || character == 0xF0) && scan != 0) character = 0;
  if (scan == 0xE0) scan = (character == 0x0D || character == 0x0A) ? 0x1C : 0x35;  // keypad Enter and /
  return static_cast<std::uint16_t>(scan << 8 | character);
}

bool KeyboardBios::RingPut(std::uint16_t word) {
  Machine& m = machine_;
  const std::uint16_t head = m.Read16(kBiosDataSegment, kKeyboardHead);
  const std::uint16_t tail = m.Read16(kBiosDataSegment, kKeyboardTail);
  // The tail comes from the PC's memory. One that is odd or off the ring would send the write
  // elsewhere, so the key is refused and stays in waiting_.
  if (tail < kKeyboardRingStart || tail >= kKeyboardRingEnd || (tail & 1) != 0) return false;
  const std::uint16_t next = NextSlot(tail);
  // One slot stays empty, since equal head and tail mean an empty ring.
  if (next == head) return false;  // full: 15 keys
  m.Write16(kBiosDataSegment, tail, word);
  m.Write16(kBiosDataSegment, kKeyboardTail, next);
  return true;
}

void KeyboardBios::KeyPressed(std::uint16_t word) {
  waiting_.push_back(word);
  DeliverWaitingKeys();
}

void KeyboardBios::SetAltFlag(bool held) {
  std::uint8_t flags = machine_.Read8(kBiosDataSegment, kKeyboardFlags);
  flags = held ? static_cast<std::uint8_t>(flags | 0x08) : static_cast<std::uint8_t>(flags & ~0x08);
  machine_.Write8(kBiosDataSegment, kKeyboardFlags, flags);
}

void KeyboardBios::DeliverWaitingKeys() {
  while (!waiting_.empty() && RingPut(waiting_.front())) waiting_.pop_front();
}

void KeyboardBios::ReplaceWaitingKeys(std::span<const std::uint16_t> words) {
  // Nothing enters the ring until DeliverWaitingKeys next runs.
  waiting_.assign(words.begin(), words.end());
}

std::optional<std::uint16_t> KeyboardBios::CheckKeystroke() {
  // Comes before the reads because the host may add a key here.
  machine_.LookForInput(ReadyPoint::KeyboardLook);
  const std::uint16_t head = machine_.Read16(kBiosDataSegment, kKeyboardHead);
  const std::uint16_t tail = machine_.Read16(kBiosDataSegment, kKeyboardTail);
  if (head == tail) return std::nullopt;
  return StandardKeyWord(machine_.Read16(kBiosDataSegment, head));
}

std::uint16_t KeyboardBios::GetKeystroke() {
  while (!CheckKeystroke()) machine_.ReleaseTimeSlice(WaitKind::Input);
  const std::uint16_t head = machine_.Read16(kBiosDataSegment, kKeyboardHead);
  const std::uint16_t word = machine_.Read16(kBiosDataSegment, head);
  machine_.Write16(kBiosDataSegment, kKeyboardHead, NextSlot(head));
  // The slot just freed can take the oldest waiting key.
  DeliverWaitingKeys();
  return StandardKeyWord(word);
}

std::vector<std::uint16_t> KeyboardBios::TakeAllKeys() {
  std::vector<std::uint16_t> keys;
  std::uint16_t head = machine_.Read16(kBiosDataSegment, kKeyboardHead);
  const std::uint16_t tail = machine_.Read16(kBiosDataSegment, kKeyboardTail);
  int guard = 0;
  // The count ends the loop when the tail is a value that head, moving by two inside the ring,
  // never reaches.
  while (head != tail && head >= kKeyboardRingStart && head < kKeyboardRingEnd && guard++ < 16) {
    keys.push_back(machine_.Read16(kBiosDataSegment, head));
    head = NextSlot(head);
  }
  machine_.Write16(kBiosDataSegment, kKeyboardHead, tail);
  keys.insert(keys.end(), waiting_.begin(), waiting_.end());
  waiting_.clear();
  return keys;
}

}  // namespace kestran::pc
