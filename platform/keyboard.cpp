#include "platform/keyboard.h"

#include <vector>

#include "pc/machine.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::uint16_t kSlotBytes = 2;
constexpr std::size_t kRingKeys = 15;  // one slot always stays free
constexpr std::uint8_t kAltFlag = 0x08;
constexpr std::uint16_t kRingBytes = pc::kKeyboardRingEnd - pc::kKeyboardRingStart;

// The string as the key words it stands for. A NUL with nothing after it has
// no scan code to give and is dropped.
std::vector<std::uint16_t> KeyWordsOf(std::string_view keys) {
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(keys[i]);
    if (byte != 0) {
      words.push_back(byte);
    } else if (i + 1 < keys.size()) {
      ++i;
      words.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(keys[i]) << 8));
    }
  }
  return words;
}
}  // namespace

KeyCode KeyCodeOfWord(std::uint16_t word) {
  const auto character = static_cast<std::uint8_t>(word & 0xFF);
  const auto scan = static_cast<std::uint8_t>(word >> 8);
  return character != 0 ? static_cast<KeyCode>(character) : static_cast<KeyCode>(-scan);
}

KeyCode ReadKey(ShellState& state) {
  pc::Machine& machine = *state.machine;
  FlushKeyboard(state);
  // The BIOS reports the key word with the enhanced keyboard's grey-key
  // characters already turned into 0.
  while (!machine.Keyboard().CheckKeystroke()) machine.ReleaseTimeSlice(pc::WaitKind::Input);
  return KeyCodeOfWord(machine.Keyboard().GetKeystroke());
}

KeyCode PeekKey(ShellState& state) {
  const auto word = state.machine->Keyboard().CheckKeystroke();
  return word ? KeyCodeOfWord(*word) : keys::kNone;
}

std::int16_t KeysWaiting(ShellState& state) {
  pc::Machine& machine = *state.machine;
  machine.LookForInput(pc::ReadyPoint::KeyboardLook);
  const int head = machine.Read16(pc::kBiosDataSegment, pc::kKeyboardHead);
  const int tail = machine.Read16(pc::kBiosDataSegment, pc::kKeyboardTail);
  int bytes = tail - head;
  if (bytes < 0) bytes += kRingBytes;
  return static_cast<std::int16_t>(bytes / kSlotBytes);
}

void FlushKeyboard(ShellState& state) {
  pc::Machine& machine = *state.machine;
  machine.DisableInterrupts();
  machine.Write16(pc::kBiosDataSegment, pc::kKeyboardHead, pc::kKeyboardRingStart);
  machine.Write16(pc::kBiosDataSegment, pc::kKeyboardTail, pc::kKeyboardRingStart);
  // Keys that wait in the controller for room in the ring are typed-ahead keys
  // too; a real keyboard would have lost them once the ring was full.
  machine.Keyboard().ReplaceWaitingKeys({});
  machine.EnableInterrupts();
}

void StuffKeyboard(ShellState& state, std::string_view keys) {
  if (keys.empty()) return;
  pc::Machine& machine = *state.machine;
  const std::vector<std::uint16_t> words = KeyWordsOf(keys);
  const std::size_t inRing = words.size() < kRingKeys ? words.size() : kRingKeys;

  machine.DisableInterrupts();
  std::uint16_t slot = pc::kKeyboardRingStart;
  for (std::size_t i = 0; i < inRing; ++i) {
    machine.Write16(pc::kBiosDataSegment, slot, words[i]);
    slot = static_cast<std::uint16_t>(slot + kSlotBytes);
  }
  machine.Write16(pc::kBiosDataSegment, pc::kKeyboardHead, pc::kKeyboardRingStart);
  machine.Write16(pc::kBiosDataSegment, pc::kKeyboardTail, slot);
  // A command longer than the ring holds: the rest waits in the controller and
  // follows the ring's keys in order.
  machine.Keyboard().ReplaceWaitingKeys(std::span<const std::uint16_t>(words).subspan(inRing));
  machine.EnableInterrupts();
}

Truth AltHeld(ShellState& state) {
  const std::uint8_t flags = state.machine->Read8(pc::kBiosDataSegment, pc::kKeyboardFlags);
  return ToTruth((flags & kAltFlag) != 0);
}

}  // namespace kestran
