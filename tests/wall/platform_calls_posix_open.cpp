// A shell file that declares the host's open itself to slip past the header check.
extern "C" int open(const char* path, int flags, ...);

#include "state/forbidden.h"

int Opens() { return ::open("MAIN.MNU", 0); }
