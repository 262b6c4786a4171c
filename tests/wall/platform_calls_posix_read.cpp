// A shell file that reads a host file descriptor.
#include <unistd.h>

#include "state/forbidden.h"

long ReadsStandardInput(char* buffer) { return ::read(0, buffer, 1); }
