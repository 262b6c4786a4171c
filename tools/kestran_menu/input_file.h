#pragma once
// Reading an input file whole, with a bound: a device that never ends
// (/dev/zero) or a file larger than any valid one is refused after reading
// at most one byte more than the bound, before memory runs out.
#include <cstddef>
#include <optional>
#include <string>

namespace kestran::menu {

struct InputLimit {
  std::size_t bytes = 0;
  std::string what;  // why no larger file is valid, for the message
};

// The bytes of the file, or nullopt with `reason` set to "PATH: why".
std::optional<std::string> ReadInput(const std::string& path, const InputLimit& limit, std::string& reason);

// A regular file opened for reading without waiting (a FIFO with no writer
// cannot hold the run): its descriptor and size, or -1 with `reason` set to
// why (the system's words, "is a directory", "is no regular file ...").
int OpenRegularFile(const std::string& path, std::size_t& size, std::string& reason);

// A number with thousands separated by commas, as the messages give sizes.
std::string WithCommas(std::size_t number);

}  // namespace kestran::menu
