#pragma once
// The one way DOS reaches a host file: opened beneath the directory its drive
// was mapped to, by a handle held from the mapping on, so that nothing done to
// the host's names meanwhile (the drive's own directory moved aside and a link
// put in its place, a directory swapped for a link) leads an open out of the
// drive. Everything DOS does to host files (looking at an entry, listing a
// directory, opening a file, changing its mode) goes through OpenBeneath.
// The web's file system has neither openat2 nor O_PATH: there every open is
// the walk, and what O_PATH would open is opened for reading.
#include <filesystem>

namespace kestran::pc::dos_host {

// A drive's root: the directory handle opened when the drive was mapped, and
// the canonical path it had then (absolute links that name a place under that
// path are taken to mean the place in the drive).
class HostRoot;
int OpenBeneath(const HostRoot& root, const std::filesystem::path& relative, int flags);
int OpenBeneathByWalking(const HostRoot& root, const std::filesystem::path& relative, int flags);

class HostRoot {
 public:
  // Opens the directory at a canonical path; an empty root if that fails.
  static HostRoot Open(const std::filesystem::path& canonicalPath);

  HostRoot() = default;
  HostRoot(HostRoot&& other) noexcept;
  HostRoot& operator=(HostRoot&& other) noexcept;
  HostRoot(const HostRoot&) = delete;
  HostRoot& operator=(const HostRoot&) = delete;
  ~HostRoot();

  bool IsOpen() const { return handle_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  friend int OpenBeneath(const HostRoot& root, const std::filesystem::path& relative, int flags);
  friend int OpenBeneathByWalking(const HostRoot& root, const std::filesystem::path& relative, int flags);
  int handle_ = -1;
  std::filesystem::path path_;
};

// Opens `relative` (a path below the root; empty or "." for the root itself)
// beneath the root, with the open(2) flags given (O_CLOEXEC and O_NOCTTY are
// added). Links on the way are followed while they stay inside the drive: a
// relative one that does not climb above the root, an absolute one that names
// a place under the root's path; any other fails the open (EXDEV). ".." never
// climbs above the root. The open never waits (on a FIFO without a writer or
// reader, say): it is made with O_NONBLOCK, which is cleared again afterwards
// unless the flags asked for it. Returns the descriptor, or -1 with errno set.
int OpenBeneath(const HostRoot& root, const std::filesystem::path& relative, int flags);

// The same open without openat2: one component at a time from the root, each
// looked at, then opened without following a link and refused (ELOOP) unless
// it is the entry looked at; links read and walked by the same rules.
// OpenBeneath takes this way where the kernel cannot decide alone (an
// absolute link) or has no openat2 (always, on the web).
int OpenBeneathByWalking(const HostRoot& root, const std::filesystem::path& relative, int flags);

}  // namespace kestran::pc::dos_host
