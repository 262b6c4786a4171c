// A saver file that includes an accessory, which sits above the saver.
#include "accessories/calculator.h"
#include "state/forbidden.h"
