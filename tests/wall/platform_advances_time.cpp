// A shell file that moves the timer as if it were the host.
#include "pc/machine.h"
#include "state/forbidden.h"

void Waits(kestran::pc::Machine& machine) { machine.AdvanceTicks(18); }
