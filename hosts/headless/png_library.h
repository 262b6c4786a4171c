#pragma once
// libpng opened when the first shot is written (see library_on_demand.h).
#include <string>

namespace kestran::headless {

// Opens libpng once; empty when it is open, else why it cannot be.
const std::string& OpenPngLibrary();

}  // namespace kestran::headless
