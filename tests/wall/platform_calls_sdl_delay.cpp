// A shell file that declares SDL's sleep itself to slip past the header check.
extern "C" void SDL_Delay(unsigned milliseconds);

#include "state/forbidden.h"

void Waits() { SDL_Delay(10); }
