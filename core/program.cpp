/*
 * Ends the program at once through the DOS exit function, with status 0.
 */
#include "core/program.h"

#include "pc/machine.h"
#include "state/forbidden.h"

namespace kestran {

void RunKestran(ShellState& state, std::string_view commandTail) {
  (void)commandTail;
  state.machine->DosServices().Exit(0);
}

}  // namespace kestran
