// A shell file that opens a host file stream.
#include <fstream>

#include "state/forbidden.h"
