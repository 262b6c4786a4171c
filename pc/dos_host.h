#pragma once
// DOS over the host's files: what a host entry is to DOS, how a DOS name is
// found in a drive's directory without regard to case, and how host errors
// and DOS errors are reported. Every host file is reached beneath its
// drive's root (pc/dos_beneath.h).
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"
#include "pc/dos_beneath.h"

namespace kestran::pc::dos_host {

// A host file as DOS sees it: only regular files and directories exist.
struct HostEntry {
  bool directory = false;
  std::uint64_t size = 0;
  mode_t mode = 0;
  std::time_t modified = 0;
};

// The entry at `relative` below a drive's root (empty: the root itself, which
// is not there once its directory has been removed), looked at through
// OpenBeneath: a link that leads out of the drive, a FIFO, a device or a
// socket is no entry.
std::optional<HostEntry> Inspect(const HostRoot& root, const std::filesystem::path& relative);

// The names in the directory at `relative` below the root, in byte order;
// nothing when it cannot be read.
std::vector<std::string> ListDirectory(const HostRoot& root, const std::filesystem::path& relative);

// Sets the permission bits of the entry at `relative`. Returns false with errno set.
bool ChangeMode(const HostRoot& root, const std::filesystem::path& relative, mode_t mode);

// No write permission for anyone: the DOS read-only attribute. Tested on the
// bits, not by opening, since a privileged user may write anyway.
bool IsReadOnly(const HostEntry& entry);

// Whether a path lies at or below a root, part by part.
bool Within(const std::filesystem::path& path, const std::filesystem::path& root);

// A named (not wildcard) file or directory found in a directory of the drive.
struct NamedEntry {
  std::filesystem::path relative;  // below the drive's root
  std::string name;                // its host name
  HostEntry entry;
};

// The entry `name` in the directory at `directory` below the root, matched
// without regard to case: the name as written first, then in lower case, then
// the first of the directory's names (in byte order) that matches.
std::optional<NamedEntry> FindNamed(const HostRoot& root, const std::filesystem::path& directory,
                                    std::string_view name);

// The DOS error for a host errno.
std::uint16_t ErrorOfHost(int error);

// Class, suggested action and locus of an extended error.
DosExtendedError Describe(std::uint16_t error);

// A host modification time as the time and date words of a directory entry,
// in local time; nothing if the host cannot convert it.
struct DosStamp {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};
std::optional<DosStamp> StampOf(std::time_t modified);

}  // namespace kestran::pc::dos_host
