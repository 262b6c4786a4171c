// A platform file as the wall allows it: the machine through pc/, its own
// layer's headers, and the wall last. It must compile, or every other case
// here would fail for the wrong reason.
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "platform/timer.h"
#include "state/forbidden.h"

std::uint16_t ReadsTheTickCount(kestran::pc::Machine& machine) {
  return machine.Read16(kestran::pc::kBiosDataSegment, 0x6C);
}
