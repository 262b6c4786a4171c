// A shell file that asks the host for the time of day.
#include <ctime>

#include "state/forbidden.h"

long Now() { return static_cast<long>(std::time(nullptr)); }
