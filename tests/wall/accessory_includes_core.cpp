// An accessory that includes the core, which only the core may.
#include "core/main_loop.h"
#include "state/forbidden.h"
