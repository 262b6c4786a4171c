// A shell file that includes a host.
#include "hosts/headless/session.h"
#include "state/forbidden.h"
