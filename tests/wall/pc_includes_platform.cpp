// A part of the virtual PC that includes the shell above it.
#include "platform/timer.h"
