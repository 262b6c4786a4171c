#include "pc/dos_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "pc/dos_names.h"

namespace kestran::pc::dos_host {

namespace fs = std::filesystem;

namespace {
std::optional<HostEntry> EntryOf(const struct stat& info) {
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::nullopt;
  HostEntry entry;
  entry.directory = S_ISDIR(info.st_mode);
  entry.size = static_cast<std::uint64_t>(info.st_size);
  entry.mode = info.st_mode;
  entry.modified = info.st_mtime;
  return entry;
}
}  // namespace

std::optional<HostEntry> Inspect(const HostRoot& root, const fs::path& relative) {
  const int descriptor = OpenBeneath(root, relative, O_PATH);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  const bool looked = ::fstat(descriptor, &info) == 0;
  ::close(descriptor);
  // A directory removed while held has no links left: the drive's is gone.
  if (!looked || info.st_nlink == 0) return std::nullopt;
  return EntryOf(info);
}

std::vector<std::string> ListDirectory(const HostRoot& root, const fs::path& relative) {
  std::vector<std::string> names;
  const int descriptor = OpenBeneath(root, relative, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return names;
  DIR* directory = ::fdopendir(descriptor);
  if (directory == nullptr) {
    ::close(descriptor);
    return names;
  }
  while (const struct dirent* entry = ::readdir(directory)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

bool ChangeMode(const HostRoot& root, const fs::path& relative, mode_t mode) {
  // A descriptor for reading, or failing that for writing: a file its owner
  // may not read can still have its mode changed.
  int descriptor = OpenBeneath(root, relative, O_RDONLY);
  if (descriptor < 0 && errno == EACCES) descriptor = OpenBeneath(root, relative, O_WRONLY);
  if (descriptor < 0) return false;
  const bool changed = ::fchmod(descriptor, mode) == 0;
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return changed;
}

bool IsReadOnly(const HostEntry& entry) { return (entry.mode & 0222) == 0; }

bool Within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty last part of a root ending in a separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::optional<NamedEntry> FindNamed(const HostRoot& root, const fs::path& directory, std::string_view name) {
  for (const std::string& spelling : {std::string(name), dos_names::LowerCase(name)}) {
    fs::path relative = directory / spelling;
    if (const std::optional<HostEntry> entry = Inspect(root, relative)) {
      return NamedEntry{std::move(relative), spelling, *entry};
    }
  }
  for (const std::string& entryName : ListDirectory(root, directory)) {
    if (!dos_names::SameIgnoringCase(entryName, name)) continue;
    fs::path relative = directory / entryName;
    if (const std::optional<HostEntry> entry = Inspect(root, relative)) {
      return NamedEntry{std::move(relative), entryName, *entry};
    }
  }
  return std::nullopt;
}

std::uint16_t ErrorOfHost(int error) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    default:
      return dos_error::kAccessDenied;
  }
}

DosExtendedError Describe(std::uint16_t error) {
  DosExtendedError info;
  info.error = error;
  info.locus = 2;  // block device
  switch (error) {
    case dos_error::kFileNotFound:
    case dos_error::kPathNotFound:
    case dos_error::kNoMoreFiles:
    case dos_error::kInvalidDrive:
      info.errorClass = 8;  // not found
      info.suggestedAction = 3;
      break;
    case dos_error::kTooManyOpenFiles:
      info.errorClass = 1;  // out of resource
      info.suggestedAction = 4;
      info.locus = 1;
      break;
    case dos_error::kAccessDenied:
      info.errorClass = 3;  // authorization
      info.suggestedAction = 3;
      break;
    case dos_error::kSharingViolation:
    case dos_error::kLockViolation:
      info.errorClass = 10;  // locked
      info.suggestedAction = 2;
      break;
    case dos_error::kDriveNotReady:
    case dos_error::kGeneralFailure:
      info.errorClass = 5;  // hardware failure
      info.suggestedAction = 7;
      break;
    default:
      if (error >= dos_error::kWriteProtected && error <= 0x22) {
        info.errorClass = 11;  // media
        info.suggestedAction = 7;
      } else {
        info.errorClass = 7;  // application
        info.suggestedAction = 4;
        info.locus = 1;
      }
      break;
  }
  return info;
}

std::optional<DosStamp> StampOf(std::time_t modified) {
  std::tm t{};
  if (::localtime_r(&modified, &t) == nullptr) return std::nullopt;
  const int year = std::clamp(t.tm_year + 1900, 1980, 2107);
  DosStamp stamp;
  stamp.time = static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
  stamp.date = static_cast<std::uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  return stamp;
}

}  // namespace kestran::pc::dos_host
