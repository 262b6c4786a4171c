// Opening beneath a drive's root: on Linux openat2 with RESOLVE_BENEATH where
// the kernel can decide alone, else (and always on the web's file system,
// which has neither openat2 nor O_PATH) one component at a time from the held
// directory, each part looked at, opened without following a link and checked
// to be the entry looked at, the links read and walked by the drive's rules.
#include "pc/dos_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <climits>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos_host.h"

namespace kestran::pc::dos_host {

namespace fs = std::filesystem;

namespace {
// How a directory on the way, or an entry only looked at, is opened: O_PATH
// where there is one (no read permission needed, nothing started); the web's
// file system has none and opens for reading instead.
#ifdef __EMSCRIPTEN__
constexpr int kLookOnly = O_RDONLY;
#else
constexpr int kLookOnly = O_PATH;
#endif
}  // namespace

HostRoot HostRoot::Open(const fs::path& canonicalPath) {
  HostRoot root;
  root.handle_ = ::open(canonicalPath.c_str(), kLookOnly | O_DIRECTORY | O_CLOEXEC);
  if (root.handle_ >= 0) root.path_ = canonicalPath;
  return root;
}

HostRoot::HostRoot(HostRoot&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

HostRoot& HostRoot::operator=(HostRoot&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

HostRoot::~HostRoot() {
  if (handle_ >= 0) ::close(handle_);
}

namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows on one path

int Fail(int error) {
  errno = error;
  return -1;
}

#ifndef __EMSCRIPTEN__
// The kernel's own walk: links followed while they stay beneath the root; an
// absolute link or a ".." above the root fails with EXDEV.
int OpenWithKernel(int root, const char* relative, int flags) {
  struct open_how how {};
  how.flags = static_cast<__u64>(static_cast<unsigned>(flags));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, relative, &how, sizeof how));
}
#endif

// The directories walked so far, the root first (held by the root, never closed here).
class Walked {
 public:
  explicit Walked(int root) : root_(root) {}
  Walked(const Walked&) = delete;
  Walked& operator=(const Walked&) = delete;
  ~Walked() { ToRoot(); }
  int Here() const { return below_.empty() ? root_ : below_.back(); }
  void Enter(int directory) { below_.push_back(directory); }
  bool Leave() {
    if (below_.empty()) return false;
    ::close(below_.back());
    below_.pop_back();
    return true;
  }
  void ToRoot() {
    while (Leave()) {
    }
  }

 private:
  int root_;
  std::vector<int> below_;
};

// The target of the link `name` in `directory`.
bool ReadLink(int directory, const char* name, std::string& target) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t length = ::readlinkat(directory, name, buffer.data(), buffer.size());
  if (length < 0) return false;
  if (static_cast<std::size_t>(length) >= buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  target.assign(buffer.data(), static_cast<std::size_t>(length));
  return true;
}

// `name` in `directory` opened, never through a link, as the entry `seen`
// that was looked at: should another entry have taken the name meanwhile (a
// link, a FIFO, a directory moved in), the open fails with ELOOP, so what the
// walk decided on the look is what it opened.
int OpenAsSeen(int directory, const char* name, int flags, const struct stat& seen) {
  const int opened = ::openat(directory, name, flags | O_NOFOLLOW);
  if (opened < 0) return -1;
  struct stat info {};
  if (::fstat(opened, &info) != 0 || info.st_dev != seen.st_dev || info.st_ino != seen.st_ino) {
    ::close(opened);
    return Fail(ELOOP);
  }
  return opened;
}

// Where the kernel cannot decide alone (an absolute link, no openat2).
int OpenByWalking(int rootHandle, const fs::path& rootPath, const fs::path& relative, int flags) {
  std::deque<std::string> pending;
  for (const fs::path& part : relative) pending.push_back(part.string());
  Walked walked(rootHandle);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!walked.Leave()) return Fail(EXDEV);  // above the root
      continue;
    }
    struct stat seen {};
    if (::fstatat(walked.Here(), part.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (S_ISLNK(seen.st_mode)) {
      std::string target;
      if (!ReadLink(walked.Here(), part.c_str(), target)) return -1;
      if (++links > kMostLinks) return Fail(ELOOP);
      fs::path to(target);
      if (to.is_absolute()) {
        if (!Within(to, rootPath)) return Fail(EXDEV);
        to = to.lexically_relative(rootPath);
        walked.ToRoot();
      }
      std::vector<std::string> parts;
      for (const fs::path& p : to) parts.push_back(p.string());
      pending.insert(pending.begin(), parts.begin(), parts.end());
      continue;
    }
    if (S_ISDIR(seen.st_mode)) {
      const int directory = OpenAsSeen(walked.Here(), part.c_str(), kLookOnly | O_DIRECTORY | O_CLOEXEC, seen);
      if (directory < 0) return -1;
      walked.Enter(directory);
      continue;
    }
    // No directory: the last part, as the kernel has it ("FILE/", "FILE/."
    // and "FILE/X" alike are no directory).
    if (!pending.empty()) return Fail(ENOTDIR);
    return OpenAsSeen(walked.Here(), part.c_str(), flags, seen);
  }
  return ::openat(walked.Here(), ".", flags);
}

// The flags an open is made with: O_CLOEXEC always; O_NOCTTY and O_NONBLOCK
// unless O_PATH, which takes no others and never waits. Where there is no
// O_PATH (the web), an entry only looked at is opened for reading.
int FlagsOfOpen(int flags) {
  if ((flags & O_PATH) != 0) return (flags & ~O_PATH) | kLookOnly | O_CLOEXEC;
  return flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

// O_NONBLOCK taken away again unless asked for. F_SETFL takes the status
// flags alone and ignores the access mode and the creation flags in `how`.
int Opened(int descriptor, int flags, int how) {
  if (descriptor >= 0 && (flags & (O_PATH | O_NONBLOCK)) == 0) ::fcntl(descriptor, F_SETFL, how & ~O_NONBLOCK);
  return descriptor;
}

}  // namespace

int OpenBeneath(const HostRoot& root, const fs::path& relative, int flags) {
  if (!root.IsOpen()) return Fail(EBADF);
  const int how = FlagsOfOpen(flags);
#ifdef __EMSCRIPTEN__
  const int descriptor = OpenByWalking(root.handle_, root.path_, relative, how);
#else
  const std::string name = relative.empty() ? std::string(".") : relative.string();
  int descriptor = OpenWithKernel(root.handle_, name.c_str(), how);
  if (descriptor < 0 && (errno == EXDEV || errno == ENOSYS || errno == EPERM || errno == EAGAIN)) {
    descriptor = OpenByWalking(root.handle_, root.path_, relative, how);
  }
#endif
  return Opened(descriptor, flags, how);
}

int OpenBeneathByWalking(const HostRoot& root, const fs::path& relative, int flags) {
  if (!root.IsOpen()) return Fail(EBADF);
  const int how = FlagsOfOpen(flags);
  return Opened(OpenByWalking(root.handle_, root.path_, relative, how), flags, how);
}

}  // namespace kestran::pc::dos_host
