#pragma once
// The BIOS keyboard: the keyboard interrupt that fills the ring at 0040:001E,
// the keyboard services (INT 16h) and a type-ahead queue in the keyboard
// controller that holds keys while the ring is full, so none is ever lost.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace kestran::pc {

class Machine;

class KeyboardBios {
 public:
  explicit KeyboardBios(Machine& machine) : machine_(machine) {}

  // From the host: a key was pressed, as the BIOS key word (scan code in the
  // high byte, character in the low byte).
  void KeyPressed(std::uint16_t word);
  // From the host: the Alt key went down or up.
  void AltPressed() { SetAltFlag(true); }
  void AltReleased() { SetAltFlag(false); }

  // INT 16h AH=01h: the next key without removing it, as AH=00h reports it.
  std::optional<std::uint16_t> CheckKeystroke();
  // INT 16h AH=00h: waits for a key and removes it.
  std::uint16_t GetKeystroke();

  // The keyboard interrupt: moves waiting keys into the ring while it has room.
  void DeliverWaitingKeys();
  // Replaces the keys that wait behind the ring (used when more keys are
  // handed over than the ring holds).
  void ReplaceWaitingKeys(std::span<const std::uint16_t> words);
  // Every key the next reader of the keyboard would receive, in order: the
  // ring's keys and then the waiting ones. Removes them.
  std::vector<std::uint16_t> TakeAllKeys();
  std::size_t WaitingKeyCount() const { return waiting_.size(); }

 private:
  bool RingPut(std::uint16_t word);
  void SetAltFlag(bool held);

  Machine& machine_;
  std::deque<std::uint16_t> waiting_;
};

// How INT 16h AH=00h reports a stored word: the grey keys of an enhanced
// keyboard (character E0h or F0h with a scan code) come back with character 0.
std::uint16_t StandardKeyWord(std::uint16_t stored);

}  // namespace kestran::pc
