#pragma once
// Moved to fixtures/menu_files.h, which the benchmarks share; this name is kept
// so that tests written against it still build.
#include "fixtures/menu_files.h"
