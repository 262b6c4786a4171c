// A platform file that includes a layer above it.
#include "desktop/menu_file.h"
#include "state/forbidden.h"
