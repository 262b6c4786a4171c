// How the build checks a shell header: the standard headers (given with
// -include), the wall, then the header, so the wall meets the header's own code.
#include "state/forbidden.h"
#include "header_reads_host_time.h"
