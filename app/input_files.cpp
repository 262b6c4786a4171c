#include "app/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "app/typed_back_password.h"
#include "hosts/common/ending_signals.h"

namespace kestran::app {

namespace {
// Reads at most `limit` + 1 bytes, so that a caller can tell "more than limit".
bool ReadUpTo(int descriptor, std::size_t limit, std::string& text, std::string& reason) {
  text.clear();
  char chunk[65536];
  while (text.size() <= limit) {
    const std::size_t want = std::min(sizeof chunk, limit + 1 - text.size());
    const ssize_t got = read(descriptor, chunk, want);
    if (got < 0) {
      // Tried again, unless an ending signal broke in: then the run ends.
      if (errno == EINTR && common::EndingSignal() == 0) continue;
      reason = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

// Opens a file to read; refuses directories.
int OpenForReading(const std::string& path, std::string& reason) {
  if (path == "-") return STDIN_FILENO;
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat status = {};
  // Opening a directory for reading succeeds, so it has to be recognised from its status
  // afterwards.
  if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(descriptor);
    reason = "is a directory";
    return -1;
  }
  return descriptor;
}

void CloseUnlessStandardInput(int descriptor) {
  if (descriptor != STDIN_FILENO) close(descriptor);
}
}  // namespace

bool ReadBoundedFile(const std::string& path, std::size_t limit, std::string& text, std::string& reason) {
  const int descriptor = OpenForReading(path, reason);
  if (descriptor < 0) return false;
  const bool read = ReadUpTo(descriptor, limit, text, reason);
  CloseUnlessStandardInput(descriptor);
  if (!read) return false;
  if (text.size() > limit) {
    text.clear();
    reason = "is larger than " + std::to_string(limit >> 20) + " MiB";
    return false;
  }
  return true;
}

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& reason, bool* cut) {
  std::string text;
  const int descriptor = OpenForReading(path, reason);
  if (descriptor < 0) return false;
  const bool read = ReadUpTo(descriptor, kPasswordFileLineLimit, text, reason);
  CloseUnlessStandardInput(descriptor);
  if (!read) return false;
  const std::size_t end = text.find('\n');
  if (end == std::string::npos && text.size() > kPasswordFileLineLimit) {
    reason = "its first line is longer than " + std::to_string(kPasswordFileLineLimit) + " bytes";
    return false;
  }
  std::string line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!PasswordTypedBack(line, password, reason, cut)) {
    reason = "its first line " + reason;
    return false;
  }
  return true;
}

}  // namespace kestran::app
