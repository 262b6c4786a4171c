// A shell file that names a stream over a host file without its header.
#include <string>

#include "state/forbidden.h"

bool Opened(std::ifstream* stream) { return stream != nullptr; }
