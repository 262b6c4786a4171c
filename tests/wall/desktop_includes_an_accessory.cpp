// A desktop file that includes an accessory, which sits above the desktop.
#include "accessories/date_services.h"
#include "state/forbidden.h"
