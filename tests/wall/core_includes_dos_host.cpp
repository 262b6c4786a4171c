// A shell file that reaches past DOS to its host-file half.
#include "pc/dos_host.h"
#include "state/forbidden.h"
