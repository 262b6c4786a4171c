// A shell file that reaches for the window host's library.
#include <SDL2/SDL.h>

#include "state/forbidden.h"
