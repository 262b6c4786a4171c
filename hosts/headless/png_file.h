#pragma once
// Saving what the screen shows as a PNG with the 16-colour palette.
#include <string>

#include "pc/screen_output.h"

namespace kestran::headless {

// Returns an empty string on success, else the reason it failed.
std::string WritePng(const std::string& path, const pc::Frame& frame);

}  // namespace kestran::headless
