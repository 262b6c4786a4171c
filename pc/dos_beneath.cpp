// Opening beneath a drive's root on Linux: openat2 with RESOLVE_BENEATH where
// the kernel can decide alone, else one component at a time from the held
// directory, each opened without following a link, the links read and walked
// by the drive's rules.
#include "pc/dos_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos_host.h"

namespace kestran::pc::dos_host {

namespace fs = std::filesystem;

HostRoot HostRoot::Open(const fs::path& canonicalPath) {
  HostRoot root;
  root.handle_ = ::open(canonicalPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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

// The kernel's own walk: links followed while they stay beneath the root; an
// absolute link or a ".." above the root fails with EXDEV.
int OpenWithKernel(int root, const char* relative, int flags) {
  struct open_how how {};
  how.flags = static_cast<__u64>(static_cast<unsigned>(flags));
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, relative, &how, sizeof how));
}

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

int Fail(int error) {
  errno = error;
  return -1;
}

// The target of the link open (O_PATH | O_NOFOLLOW) at `link`.
bool ReadLink(int link, std::string& target) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
  if (length < 0) return false;
  if (static_cast<std::size_t>(length) >= buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  target.assign(buffer.data(), static_cast<std::size_t>(length));
  return true;
}

bool OnlyDots(const std::deque<std::string>& parts) {
  for (const std::string& part : parts) {
    if (!part.empty() && part != ".") return false;
  }
  return true;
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
    const int entry = ::openat(walked.Here(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0) return -1;
    struct stat info {};
    if (::fstat(entry, &info) != 0) {
      const int error = errno;
      ::close(entry);
      return Fail(error);
    }
    if (S_ISLNK(info.st_mode)) {
      std::string target;
      const bool read = ReadLink(entry, target);
      const int error = errno;
      ::close(entry);
      if (!read) return Fail(error);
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
    if (S_ISDIR(info.st_mode)) {
      walked.Enter(entry);
      continue;
    }
    ::close(entry);
    if (!OnlyDots(pending)) return Fail(ENOTDIR);
    // The last part, opened as asked; should it have become a link
    // meanwhile, O_NOFOLLOW refuses it (or, for O_PATH, fstat shows it).
    const int opened = ::openat(walked.Here(), part.c_str(), flags | O_NOFOLLOW);
    if (opened < 0) return -1;
    if (::fstat(opened, &info) != 0 || S_ISLNK(info.st_mode)) {
      ::close(opened);
      return Fail(ELOOP);
    }
    return opened;
  }
  return ::openat(walked.Here(), ".", flags);
}

// The flags an open is made with: O_CLOEXEC always; O_NOCTTY and O_NONBLOCK
// unless O_PATH, which takes no others and never waits.
int FlagsOfOpen(int flags) {
  return (flags & O_PATH) != 0 ? flags | O_CLOEXEC : flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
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
  const std::string name = relative.empty() ? std::string(".") : relative.string();
  int descriptor = OpenWithKernel(root.handle_, name.c_str(), how);
  if (descriptor < 0 && (errno == EXDEV || errno == ENOSYS || errno == EPERM || errno == EAGAIN)) {
    descriptor = OpenByWalking(root.handle_, root.path_, relative, how);
  }
  return Opened(descriptor, flags, how);
}

int OpenBeneathByWalking(const HostRoot& root, const fs::path& relative, int flags) {
  if (!root.IsOpen()) return Fail(EBADF);
  const int how = FlagsOfOpen(flags);
  return Opened(OpenByWalking(root.handle_, root.path_, relative, how), flags, how);
}

}  // namespace kestran::pc::dos_host
