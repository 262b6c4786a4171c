// A shell file that includes the host's file-opening header.
#include <fcntl.h>

#include "state/forbidden.h"
