/*
 * Lets a callback fill a temporary file and then renames that file over the target, so a failed
 * write leaves the old target as it was. The byte-string variant is such a callback built on
 * stdio, and failures travel back as the reason text.
 */
#include "tools/kestran_menu/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kestran::menu {

std::string WriteAtomically(const std::string& path, const std::function<std::string(const std::string&)>& write) {
  // The temporary name sits in the target's directory because rename cannot cross file systems.
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return std::strerror(errno);
  // mkstemp makes the file private; give it the mode a new file would get.
  const mode_t mask = umask(0);
  // umask can be read only by setting it, so the old mask goes straight back; a mask of 022 makes
  // the mode 0644.
  umask(mask);
  fchmod(descriptor, static_cast<mode_t>(0666 & ~mask));
  close(descriptor);
  const std::string temporary(name.data());
  std::string reason = write(temporary);
  if (reason.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) reason = std::strerror(errno);
  if (!reason.empty()) std::remove(temporary.c_str());
  return reason;
}

std::string WriteBytesAtomically(const std::string& path, std::string_view bytes) {
  return WriteAtomically(path, [bytes](const std::string& temporary) -> std::string {
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose may overwrite errno, so the value from fwrite is saved first.
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return std::strerror(savedErrno);
    if (!closed) return std::strerror(errno);
    return {};
  });
}

}  // namespace kestran::menu
