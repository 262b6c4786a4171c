// A shell file that ends the host process instead of calling DOS exit.
#include <cstdlib>

#include "state/forbidden.h"

void Ends() { std::exit(1); }
