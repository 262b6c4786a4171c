// A shell file that writes video memory behind the VGA's registers.
#include "pc/machine.h"
#include "state/forbidden.h"

void Paints(kestran::pc::Machine& machine) { machine.VgaAdapter().MutablePlane(0)[0] = 0xFF; }
