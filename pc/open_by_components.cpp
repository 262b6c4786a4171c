/*
 * Walks a relative path down from an already open directory, checking and opening each part
 * through the descriptor of the part before it. PartsOf splits the path first, and every failure
 * leaves through Fail, which closes what the walk itself opened and sets errno. The caller's root
 * descriptor is never closed here.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "pc/open_beneath.h"

namespace kestran::pc::dos_host {

namespace {
// Empty parts are kept, so "a//b" gives "a", "", "b" and a trailing slash gives an empty last
// part; the walk then refuses them.
std::vector<std::string> PartsOf(std::string_view relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= relative.size(); ++at) {
    if (at == relative.size() || relative[at] == '/') {
      parts.emplace_back(relative.substr(start, at - start));
      start = at + 1;
    }
  }
  return parts;
}

// errno is set after the close, since close may overwrite it.
int Fail(int descriptorToClose, int error) {
  if (descriptorToClose >= 0) ::close(descriptorToClose);
  errno = error;
  return -1;
}
}  // namespace

int OpenByComponentsBeneath(int rootDescriptor, std::string_view relative, int flags) {
  if (relative.empty()) return Fail(-1, EISDIR);
  const std::vector<std::string> parts = PartsOf(relative);
  int directory = rootDescriptor;
  int owned = -1;  // the directory opened on the way, closed as the walk moves on
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part.empty() || part == "." || part == "..") return Fail(owned, EXDEV);
    struct stat seen {};
    if (::fstatat(directory, part.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return Fail(owned, errno);
    if (S_ISLNK(seen.st_mode)) return Fail(owned, ELOOP);
    if (!last && !S_ISDIR(seen.st_mode)) return Fail(owned, ENOTDIR);
    const int partFlags = last ? flags : O_RDONLY | O_DIRECTORY;
    const int next = ::openat(directory, part.c_str(), partFlags | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return Fail(owned, errno);
    struct stat opened {};
    const bool same = ::fstat(next, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino;
    // The parent can go once the child is open; on the first pass owned is -1, so the root is left
    // alone.
    if (owned >= 0) ::close(owned);
    if (!same) return Fail(next, ELOOP);
    directory = owned = next;
  }
  return owned;
}

}  // namespace kestran::pc::dos_host
