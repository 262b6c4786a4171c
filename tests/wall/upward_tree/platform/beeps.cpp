// A platform file that reaches up to the desktop.
#include "desktop/menu_file.h"
#include "state/forbidden.h"
