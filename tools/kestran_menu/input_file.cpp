/*
 * Opens and reads input files, with failures told in words through `reason`. ReadInput takes a
 * whole file into memory up to a limit, checking the stated size first and the bytes that really
 * arrive after that. OpenRegularFile only opens, and hands its caller a descriptor to close.
 */
#include "tools/kestran_menu/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kestran::menu {

namespace {

std::string TooLarge(const std::string& path, const InputLimit& limit) {
  return path + ": larger than " + WithCommas(limit.bytes) + " bytes, " + limit.what;
}

}  // namespace

int OpenRegularFile(const std::string& path, std::size_t& size, std::string& reason) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  // The descriptor is examined, not the path, so the file checked is the very one returned even if
  // the path is replaced meanwhile.
  struct stat entry = {};
  if (fstat(descriptor, &entry) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(entry.st_mode)) {
    reason = S_ISDIR(entry.st_mode) ? "is a directory" : "is no regular file (a device or a pipe)";
  } else {
    size = static_cast<std::size_t>(entry.st_size);
    return descriptor;
  }
  close(descriptor);
  return -1;
}

std::string WithCommas(std::size_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567, while 123 stays as it is.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::optional<std::string> ReadInput(const std::string& path, const InputLimit& limit, std::string& reason) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    reason = path + ": cannot open it: " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat info = {};
  if (fstat(descriptor, &info) != 0) {
    reason = path + ": " + std::strerror(errno);
    close(descriptor);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = path + ": is a directory";
    close(descriptor);
    return std::nullopt;
  }
  // Refuses a large regular file before reading any of it. Pipes and devices have no such size to
  // go by and are bounded in the loop below.
  if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > limit.bytes) {
    reason = TooLarge(path, limit);
    close(descriptor);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = path + ": cannot read it: " + std::strerror(errno);
      close(descriptor);
      return std::nullopt;
    }
    if (got == 0) break;
    // Written as a subtraction, which cannot wrap because `bytes` never exceeds the limit. With a
    // limit of 100000 and 65536 bytes held, 34464 more are accepted and 34465 are not.
    if (static_cast<std::size_t>(got) > limit.bytes - bytes.size()) {
      reason = TooLarge(path, limit);
      close(descriptor);
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(descriptor);
  // An empty file gives an empty string, which is not the nullopt of a failure.
  return bytes;
}

}  // namespace kestran::menu
