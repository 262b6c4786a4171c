/*
 * Finds host entries for DOS names, opens them below a drive's root, and puts host errors and
 * times into DOS terms. Both finders share FindInspected, which passes over entries that
 * InspectReachable rejects. OpenBeneath first tries the path as written and resolves links only
 * when that way is closed. Its helpers save errno around close, so a caller can hand the original
 * error to ErrorOfHost, whose result Describe can then classify.
 */
#include "pc/dos_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !KESTRAN_OPEN_BY_COMPONENTS
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "pc/dos_names.h"
#include "pc/open_beneath.h"

namespace kestran::pc::dos_host {

namespace fs = std::filesystem;

namespace {
// Anything but a regular file or directory gives nothing, so the finders treat a FIFO, socket or
// device as if it were not there.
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

std::optional<HostEntry> Inspect(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return EntryOf(info);
}

bool IsReadOnly(const HostEntry& entry) { return (entry.mode & 0222) == 0; }

// Comparing whole parts keeps /srv/dos2 out of /srv/dos, which a plain prefix test would let in.
// The test is on text alone, so links and ".." must be resolved beforehand.
bool Within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the empty last part of a root ending in a separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

bool Reachable(const fs::path& path, const fs::path& root) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return !error;
  // A link is judged by the end of its whole chain. A dangling or looping link makes canonical
  // fail and so counts as unreachable.
  const fs::path target = fs::canonical(path, error);
  return !error && Within(target, root);
}

namespace {
// What Inspect says of an entry the drive can reach (Reachable): an entry
// that is no link in one look at it.
std::optional<HostEntry> InspectReachable(const fs::path& path, const fs::path& root) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISLNK(info.st_mode)) return EntryOf(info);
  // For a link the entry describes its target, so size, mode and time are those of the file that
  // would be opened.
  std::optional<HostEntry> entry = Inspect(path);
  if (!entry || !Reachable(path, root)) return std::nullopt;
  return entry;
}

std::optional<NamedEntry> FindInspected(const fs::path& directory, const fs::path& root, std::string_view name) {
  // Two direct looks come before the directory is read, which spares a listing when the host name
  // is as typed or all lower case: MENU.TXT finds menu.txt on the second.
  for (const std::string& spelling : {std::string(name), dos_names::LowerCase(name)}) {
    fs::path path = directory / spelling;
    if (const std::optional<HostEntry> entry = InspectReachable(path, root)) {
      return NamedEntry{std::move(path), spelling, *entry};
    }
  }
  std::vector<std::string> matches;
  std::error_code error;
  // The error_code forms keep an unreadable directory from throwing. Names gathered before a
  // failed increment are still tried.
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::string entryName = it->path().filename().string();
    if (dos_names::SameIgnoringCase(entryName, name)) matches.push_back(std::move(entryName));
  }
  // The host lists names in no fixed order. Sorting makes the choice between Menu.txt and mEnu.txt
  // repeatable: capitals sort first, so Menu.txt is tried first.
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    fs::path path = directory / match;
    if (const std::optional<HostEntry> entry = InspectReachable(path, root)) {
      return NamedEntry{std::move(path), match, *entry};
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> FindEntry(const fs::path& directory, const fs::path& root, std::string_view name) {
  std::optional<NamedEntry> found = FindInspected(directory, root, name);
  if (!found) return std::nullopt;
  return std::move(found->name);
}

std::optional<NamedEntry> FindNamed(const fs::path& directory, const fs::path& root, std::string_view name) {
  return FindInspected(directory, root, name);
}

namespace {
// Where openat2 is missing: one component at a time, none of them a link.
int OpenByComponents(int rootDescriptor, const fs::path& relative, int flags) {
  // The walk closes each directory it leaves, so it starts from a duplicate and the caller's root
  // descriptor stays open.
  int directory = ::dup(rootDescriptor);
  if (directory < 0) return -1;
  std::vector<std::string> parts;
  for (const fs::path& part : relative) parts.push_back(part.string());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i] == ".." || parts[i].empty()) {
      ::close(directory);
      errno = EXDEV;
      return -1;
    }
    // On the last part O_NOFOLLOW makes a link fail with ELOOP. On the way there O_PATH with
    // O_NOFOLLOW would open the link itself, and it is O_DIRECTORY that refuses it.
    const int next = last ? ::openat(directory, parts[i].c_str(), flags | O_NOFOLLOW)
                          : ::openat(directory, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    ::close(directory);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    directory = next;
  }
  return directory;
}
}  // namespace

namespace {
#if KESTRAN_OPEN_BY_COMPONENTS
// The drive's root as a handle to open beneath (this system has no O_PATH opens).
constexpr int kRootHandle = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// No openat2 here: beneath the root one component at a time, no link and no
// ".." on the way.
int OpenFromRoot(int rootDescriptor, const fs::path& relative, int flags) {
  return OpenByComponentsBeneath(rootDescriptor, relative.string(), flags);
}
#else
// O_PATH needs no read permission on the root directory; the handle serves only as a starting
// point for opens.
constexpr int kRootHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;

// openat2 from the root: beneath it, no link and no ".." on the way.
int OpenFromRoot(int rootDescriptor, const fs::path& relative, int flags) {
  struct open_how how {};
  // The cast through unsigned keeps a set top bit from spreading into the upper half of the 64-bit
  // field, as openat2 rejects flags it does not know.
  how.flags = static_cast<__u64>(static_cast<unsigned>(flags | O_CLOEXEC));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, rootDescriptor, relative.c_str(), &how, sizeof how));
}
#endif

// The path as it is written, when no link lies on it (the usual case): the
// kernel refuses any link on the way (ELOOP), and only then is its real
// place worked out. -2: that way is closed, take the other.
int OpenAsWritten(const fs::path& root, const fs::path& path, int flags) {
  // With root /srv/dos, /srv/dos/a/b becomes a/b and is tried here, while /srv/x becomes ../x and
  // goes to the other way.
  const fs::path relative = path.lexically_relative(root);
  if (relative.empty() || relative == "." || *relative.begin() == "..") return -2;
  const int rootDescriptor = ::open(root.c_str(), kRootHandle);
  if (rootDescriptor < 0) return -2;
  const int descriptor = OpenFromRoot(rootDescriptor, relative, flags);
  const int saved = errno;
  ::close(rootDescriptor);
  errno = saved;
  // These mean a link on the way, no openat2 in the kernel, or a path leading out of the root.
  // Other errors, such as ENOENT, are final and return -1, so -2 never stands for them.
  if (descriptor < 0 && (saved == ELOOP || saved == ENOSYS || saved == EXDEV)) return -2;
  return descriptor;
}
}  // namespace

int OpenBeneath(const fs::path& root, const fs::path& path, int flags) {
  if (const int descriptor = OpenAsWritten(root, path, flags); descriptor != -2) return descriptor;
  std::error_code error;
  // Links are resolved here, yet the open below refuses them again: a link put on the path in
  // between makes the open fail instead of being followed.
  const fs::path real = fs::canonical(path, error);
  if (error || !Within(real, root)) {
    errno = error ? error.value() : EXDEV;
    return -1;
  }
  const fs::path relative = real.lexically_relative(root);
  if (relative.empty() || relative == ".") {
    errno = EISDIR;
    return -1;
  }
  const int rootDescriptor = ::open(root.c_str(), kRootHandle);
  if (rootDescriptor < 0) return -1;
  int descriptor = OpenFromRoot(rootDescriptor, relative, flags);
  // The walk passes its flags straight to openat, so O_CLOEXEC must be added here; the openat2
  // form of OpenFromRoot adds its own.
  if (descriptor < 0 && errno == ENOSYS) descriptor = OpenByComponents(rootDescriptor, relative, flags | O_CLOEXEC);
  const int saved = errno;
  ::close(rootDescriptor);
  errno = saved;
  return descriptor;
}

// The default also takes in the ELOOP, EXDEV and EISDIR that OpenBeneath can report.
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
      // Reached only by codes without a case above, so a named error inside this range keeps its
      // own class.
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
  // The date word has seven bits for the year, counted from 1980, hence the limit of 2107. Only
  // the year is clamped; month and day stay.
  const int year = std::clamp(t.tm_year + 1900, 1980, 2107);
  DosStamp stamp;
  // Seconds are stored in pairs, so odd ones round down: 14:30:45 gives 14<<11 | 30<<5 | 22 =
  // 29654.
  stamp.time = static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
  stamp.date = static_cast<std::uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  return stamp;
}

}  // namespace kestran::pc::dos_host
