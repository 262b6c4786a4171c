#pragma once
// A machine, a recording host and a shell state wired together, for the tests
// of the keyboard, mouse, timer, sound and random services.
#include <cstdint>

#include "pc/machine.h"
#include "state/shell_state.h"
#include "support/recording_host.h"

namespace kestran::testing {

struct ServicesRig {
  explicit ServicesRig(const pc::MachineOptions& options = {}) : machine(options), host(machine) {
    state.machine = &machine;
  }

  std::uint16_t Head() { return machine.Read16(pc::kBiosDataSegment, pc::kKeyboardHead); }
  std::uint16_t Tail() { return machine.Read16(pc::kBiosDataSegment, pc::kKeyboardTail); }
  std::uint16_t Slot(std::uint16_t offset) { return machine.Read16(pc::kBiosDataSegment, offset); }
  void SetHeadTail(std::uint16_t head, std::uint16_t tail) {
    machine.Write16(pc::kBiosDataSegment, pc::kKeyboardHead, head);
    machine.Write16(pc::kBiosDataSegment, pc::kKeyboardTail, tail);
  }

  pc::Machine machine;
  RecordingHost host;
  ShellState state;
};

}  // namespace kestran::testing
