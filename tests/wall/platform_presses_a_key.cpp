// A shell file that types a key as if it were the host.
#include "pc/machine.h"
#include "state/forbidden.h"

void Types(kestran::pc::Machine& machine) { machine.Keyboard().KeyPressed(0x1C0D); }
